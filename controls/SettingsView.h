#pragma once
// The settings page: a dark translucent rounded panel over the whole editor with two bars
// under its title; its children are drawn over the panel at the same translucency.
#include "CViewContainer.h"

class SettingsView : public VSTGUI::CViewContainer {
public:
    explicit SettingsView(const VSTGUI::CRect& size);

    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
};
