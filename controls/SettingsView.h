#pragma once
// The settings page: a dark translucent rounded panel over the whole editor with two bars
// under its title; its children are drawn over the panel at the same translucency. It takes
// every press and wheel turn inside it, so nothing reaches the main view underneath.
#include "CViewContainer.h"

class SettingsView : public VSTGUI::CViewContainer {
public:
    explicit SettingsView(const VSTGUI::CRect& size);

    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
};
