/*
 * Handles mouse input and host values for a bitmap button, choosing which face to draw in
 * faces.current. A momentary button opens an edit at the left press with value 1 and closes it at
 * the release with 0. A toggle opens and closes its edit at the release and flips isOn in between.
 * A right press sets rightPressed, so the matching release can fire the right-click callback.
 */
#include "Button.h"

#include "CDrawContext.h"

using namespace VSTGUI;

Button::Button(const CRect& size, IControlListener* listener, int32_t tag) : CControl(size, listener, tag, nullptr) {}

// rightPressed is not copied, so a copy starts with no right press pending.
Button::Button(const Button& b)
    : CControl(b),
      faces(b.faces),
      isOn(b.isOn),
      isToggle(b.isToggle),
      onThreshold(b.onThreshold),
      rightClickCallback(b.rightClickCallback)
{
}

void Button::setOffBitmap(CBitmap* bitmap)
{
    faces.setOff(bitmap);
}

void Button::setPressedBitmap(CBitmap* bitmap)
{
    faces.pressed.reset(bitmap);
}

void Button::setOnBitmap(CBitmap* bitmap)
{
    faces.on.reset(bitmap);
}

void Button::draw(CDrawContext* context)
{
    if (faces.current)
        context->drawBitmap(faces.current, getViewSize(), CPoint(0, 0), 1.f);
    setDirty(false);
}

CMouseEventResult Button::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        // A toggle also shows its pressed face while held; its value changes only at the release.
        faces.current = faces.pressed;
        if (!isToggle) {
            beginEdit();
            CControl::setValue(1.f);
            valueChanged();
        }
    }
    invalid();
    if (buttons.isRightButton())
        rightPressed = true;
    return kMouseEventHandled;
}

CMouseEventResult Button::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    int32_t pressedButtons = buttons.getButtonState();
    bool both = pressedButtons == (kLButton | kRButton);
    // Only a button state equal to the left button alone, or to left and right together, commits
    // the change.
    if (pressedButtons == kLButton || both) {
        if (isToggle) {
            beginEdit();
            isOn = !isOn;
            faces.showToggle(isOn);
            CControl::setValue(isOn ? 1.f : 0.f);
        } else {
            faces.current = faces.off;
            CControl::setValue(0.f);
        }
        valueChanged();
        endEdit();
    }
    invalid();
    // The callback fires only when the right press was seen here and a listener is set.
    if (buttons.isRightButton()) {
        if (rightPressed && getListener())
            callIfSet(rightClickCallback, getTag(), where);
        rightPressed = false;
    }
    if (both)
        rightPressed = false;
    return kMouseEventHandled;
}

CMouseEventResult Button::onMouseCancel()
{
    rightPressed = false;
    // A momentary button held down goes back to off; a toggle changes only at a release.
    if (!isToggle && isEditing()) {
        faces.current = faces.off;
        CControl::setValue(0.f);
        valueChanged();
        endEdit();
    } else if (isToggle) {
        faces.showToggle(isOn);
    }
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult Button::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    return kMouseEventHandled;
}

CMouseEventResult Button::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    return kMouseEventHandled;
}

void Button::setValue(float x)
{
    CControl::setValue(x);
    if (isToggle) {
        // With the default threshold of 0.5, a value of 0.7 turns a toggle on and 0.3 turns it
        // off. A momentary button shows its pressed face from the threshold up.
        isOn = x >= onThreshold;
        faces.showToggle(isOn);
    } else {
        faces.current = x >= onThreshold ? faces.pressed.get() : faces.off.get();
    }
    setDirty(true);
}
