/*
 * Declares a bitmap button view whose off, pressed and on faces live in one ButtonFaces value and
 * whose state is a set of plain flags; drawing and mouse handling are defined elsewhere.
 * ButtonGroup is a friend, so a group set through setGroup can read and change these private flags
 * directly, not only through the setters. newCopy builds its copy through the copy constructor,
 * and plain assignment is deleted.
 */
#pragma once
// A bitmap button that reports to the editor through callbacks with a small id (a step column,
// a page number or 0) instead of a parameter.
#include "ButtonFaces.h"
#include "CView.h"
#include "ControlCallbacks.h"

class ButtonGroup;

class PushButton : public VSTGUI::CView {
public:
    PushButton(const VSTGUI::CRect& size, int32_t id);
    PushButton(const PushButton& button);
    PushButton& operator=(const PushButton&) = delete;

    void setOffBitmap(VSTGUI::CBitmap* bitmap);
    void setPressedBitmap(VSTGUI::CBitmap* bitmap);
    void setOnBitmap(VSTGUI::CBitmap* bitmap);
    void setToggle(bool toggle) { isToggle = toggle; }
    void setDisabled(bool state) { disabled = state; }
    void setExternalToggle(bool state) { externalToggle = state; }
    // Each callback setter moves its argument in, so it replaces any earlier callback of that
    // kind.
    void setValueCallback(ValueCallback callback) { valueCallback = std::move(callback); }
    void setRightClickCallback(RightClickCallback callback) { rightClickCallback = std::move(callback); }
    void setPressCallback(PressCallback callback) { pressCallback = std::move(callback); }
    // Only the pointer is stored; nothing in this class deletes the group, and nullptr means the
    // button belongs to none.
    void setGroup(ButtonGroup* buttonGroup) { group = buttonGroup; }
    void setDimmed(bool state);
    // Shows a state set by the program; never calls a callback.
    void setValue(float x);

    VSTGUI::CView* newCopy() const override { return new PushButton(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    int32_t getId() const { return id; }
    // The face in use is read from faces.current rather than worked out from the flags.
    VSTGUI::CBitmap* getCurrentBitmap() const { return faces.current; }
    const ButtonFaces& getFaces() const { return faces; }
    bool getToggle() const { return isToggle; }
    bool getIsOn() const { return isOn; }
    bool isLatched() const { return latched; }
    bool isDisabled() const { return disabled; }
    bool isDimmed() const { return dimmed; }
    float getLastValue() const { return lastValue; }

private:
    friend class ButtonGroup;
    int32_t id;
    ButtonFaces faces;
    bool isOn = false;
    bool isToggle = false;
    bool latched = false;
    bool disabled = false;
    bool externalToggle = false;
    bool dimmed = false;
    ButtonGroup* group = nullptr;
    VSTGUI::CPoint pressPoint;
    bool rightPressed = false;
    bool leftPressed = false;
    double onThreshold = 0.5;
    ValueCallback valueCallback;
    RightClickCallback rightClickCallback;
    PressCallback pressCallback;
    float lastValue = 0.f;
};
