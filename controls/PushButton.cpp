/*
 * Shows a bitmap face chosen from off, pressed and on faces, and reports through callbacks rather
 * than a listener. A momentary button sends 1 on press and 0 on release. A toggle flips on
 * release, or, when the owner holds the state, keeps the pressed look until setValue answers. A
 * toggle in a group tells the group of each change. setValue drives the face from outside, with
 * onThreshold separating off from on.
 */
#include "PushButton.h"

#include "ButtonGroup.h"
#include "CDrawContext.h"

using namespace VSTGUI;

PushButton::PushButton(const CRect& size, int32_t buttonId) : CView(size), id(buttonId) {}

PushButton::PushButton(const PushButton& b)
    : CView(b),
      id(b.id),
      faces(b.faces),
      isOn(b.isOn),
      isToggle(b.isToggle),
      latched(b.latched),
      disabled(b.disabled),
      externalToggle(b.externalToggle),
      dimmed(b.dimmed),
      group(b.group),
      pressPoint(b.pressPoint),
      onThreshold(b.onThreshold),
      valueCallback(b.valueCallback),
      rightClickCallback(b.rightClickCallback),
      pressCallback(b.pressCallback),
      lastValue(b.lastValue)
{
}

void PushButton::setOffBitmap(CBitmap* bitmap)
{
    faces.setOff(bitmap);
}

void PushButton::setPressedBitmap(CBitmap* bitmap)
{
    faces.pressed.reset(bitmap);
}

void PushButton::setOnBitmap(CBitmap* bitmap)
{
    faces.on.reset(bitmap);
}

void PushButton::setDimmed(bool state)
{
    // The view is redrawn only when the dim state changes; a dimmed face draws at half opacity.
    if (state == dimmed)
        return;
    dimmed = state;
    invalid();
}

void PushButton::draw(CDrawContext* context)
{
    // With no face set, nothing is drawn.
    if (!faces.current)
        return;
    context->saveGlobalState();
    context->setDrawMode(kAntiAliasing);
    if (dimmed)
        context->setGlobalAlpha(0.5f);
    context->drawBitmap(faces.current, getViewSize(), CPoint(0, 0), 1.f);
    context->restoreGlobalState();
    setDirty(false);
}

CMouseEventResult PushButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    pressPoint = where;
    if (buttons.isLeftButton()) {
        // A latched or disabled button leaves the press unhandled.
        if (latched || disabled)
            return kMouseEventNotHandled;
        faces.current = faces.pressed;
        leftPressed = true;
        // Only a momentary button reports on the press; a toggle waits for the release.
        if (!isToggle) {
            lastValue = 1.f;
            callIfSet(valueCallback, id, 1.f);
        }
        invalid();
        callIfSet(pressCallback);
    }
    if (buttons.isRightButton())
        rightPressed = true;
    return kMouseEventHandled;
}

CMouseEventResult PushButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // leftPressed also covers a release whose button state no longer shows the left button.
    if (buttons.isLeftButton() || leftPressed) {
        if (latched || disabled)
            return kMouseEventNotHandled;
        float value;
        // An internal toggle flips itself and reports its new state.
        if (isToggle && !externalToggle) {
            isOn = !isOn;
            faces.showToggle(isOn);
            if (group)
                group->select(this, isOn);
            value = isOn ? 1.f : 0.f;
        } else if (isToggle) {
            // The owner decides the state; until it answers, the press shows as on.
            if (faces.current != faces.off)
                faces.current = faces.onOrPressed();
            value = isOn ? 1.f : 0.f;
        } else {
            faces.current = faces.off;
            value = 0.f;
        }
        lastValue = value;
        callIfSet(valueCallback, id, value);
        invalid();
    }
    // The right-click callback fires on release, with the point of the press rather than of the
    // release.
    if (rightPressed)
        callIfSet(rightClickCallback, id, pressPoint);
    leftPressed = rightPressed = false;
    return kMouseEventHandled;
}

CMouseEventResult PushButton::onMouseCancel()
{
    // A momentary button held down goes back to off; a toggle changes only at a release.
    if (leftPressed && !isToggle) {
        faces.current = faces.off;
        lastValue = 0.f;
        callIfSet(valueCallback, id, 0.f);
    } else if (leftPressed) {
        faces.showToggle(isOn);
    }
    if (leftPressed)
        invalid();
    leftPressed = rightPressed = false;
    return kMouseEventHandled;
}

CMouseEventResult PushButton::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    return latched ? kMouseEventNotHandled : kMouseEventHandled;
}

CMouseEventResult PushButton::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    return latched ? kMouseEventNotHandled : kMouseEventHandled;
}

void PushButton::setValue(float x)
{
    // lastValue is set by both the mouse handlers and setValue, so a value equal to the last one
    // does nothing.
    if (x == lastValue)
        return;
    if (!isToggle) {
        faces.current = x < onThreshold ? faces.off.get() : faces.pressed.get();
        invalid();
        lastValue = x;
        return;
    }
    // A latched toggle ignores values from outside.
    if (latched)
        return;
    isOn = x >= onThreshold;
    faces.showToggle(isOn);
    if (group)
        group->select(this, isOn);
    invalid();
    lastValue = x;
}
