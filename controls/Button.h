/*
 * Declares a bitmap button that keeps its own faces, on state, toggle mode, threshold and
 * right-click action. Assignment is deleted, so newCopy's copy constructor is the way to duplicate
 * one.
 */
#pragma once
// A bitmap switch bound to a parameter: momentary (1 while held) or a toggle that flips at the
// release. A right click calls the editor's right-click action for the button, if it has one.
#include "ButtonFaces.h"
#include "CControl.h"
#include "ControlCallbacks.h"

class Button : public VSTGUI::CControl {
public:
    Button(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    Button(const Button& button);
    Button& operator=(const Button&) = delete;

    void setOffBitmap(VSTGUI::CBitmap* bitmap);
    void setPressedBitmap(VSTGUI::CBitmap* bitmap);
    void setOnBitmap(VSTGUI::CBitmap* bitmap);
    void setToggle(bool toggle) { isToggle = toggle; }
    // setValue treats a value at or above this as on or pressed.
    void setOnThreshold(double threshold) { onThreshold = threshold; }
    void setRightClickCallback(RightClickCallback callback) { rightClickCallback = std::move(callback); }

    VSTGUI::CView* newCopy() const override { return new Button(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void setValue(float x) override;

    // The face drawn now, which the mouse handlers and setValue switch.
    VSTGUI::CBitmap* getCurrentBitmap() const { return faces.current; }
    const ButtonFaces& getFaces() const { return faces; }
    bool getToggle() const { return isToggle; }
    bool getIsOn() const { return isOn; }

private:
    ButtonFaces faces;
    // Meaningful only for a toggle; it flips at each committed left release.
    bool isOn = false;
    bool isToggle = false;
    // Set by a right press and cleared at the next right release or at a cancel.
    bool rightPressed = false;
    double onThreshold = 0.5;
    RightClickCallback rightClickCallback;
};
