#pragma once
// Two tabs side by side over the settings pages: "SYNTH SETTINGS" on the left and
// "HOST SETTINGS" on the right. A left click anywhere on it asks the owner to switch pages;
// the pointer over the inactive tab lights both captions.
#include "CColor.h"
#include "CFontDesc.h"
#include "CView.h"
#include "ControlCallbacks.h"

class ToggleSelector : public VSTGUI::CView {
public:
    explicit ToggleSelector(const VSTGUI::CRect& size);

    void setFont(VSTGUI::CFontDesc* newFont) { font = newFont; }
    // Below 0.5 the left tab is the active one.
    void setValue(float x);
    float getValue() const { return value; }
    void setOnToggle(PressCallback callback) { onToggle = std::move(callback); }
    bool isHovered() const { return hover; }
    void notifyOwner();

    VSTGUI::CView* newCopy() const override { return new ToggleSelector(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

private:
    bool leftIsActive() const { return value < 0.5f; }

    float value = 0.f;
    bool hover = false;
    VSTGUI::CFontDesc* font = VSTGUI::kNormalFontBig;
    VSTGUI::CColor inactiveTextColour{120, 120, 120, 255};
    VSTGUI::CColor activeTextColour{240, 240, 240, 255};
    PressCallback onToggle;
};
