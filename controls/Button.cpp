#include "Button.h"

#include "BitmapRef.h"
#include "CDrawContext.h"

using namespace VSTGUI;

Button::Button(const CRect& size, IControlListener* listener, int32_t tag) : CControl(size, listener, tag, nullptr) {}

Button::Button(const Button& b)
    : CControl(b),
      currentBitmap(b.currentBitmap),
      isOn(b.isOn),
      isToggle(b.isToggle),
      onThreshold(b.onThreshold),
      rightClickCallback(b.rightClickCallback)
{
    assignBitmap(offBitmap, b.offBitmap);
    assignBitmap(pressedBitmap, b.pressedBitmap);
    assignBitmap(onBitmap, b.onBitmap);
}

Button::~Button()
{
    assignBitmap(offBitmap, nullptr);
    assignBitmap(pressedBitmap, nullptr);
    assignBitmap(onBitmap, nullptr);
}

void Button::setOffBitmap(CBitmap* bitmap)
{
    assignBitmap(offBitmap, bitmap);
    currentBitmap = offBitmap;
}

void Button::setPressedBitmap(CBitmap* bitmap)
{
    assignBitmap(pressedBitmap, bitmap);
}

void Button::setOnBitmap(CBitmap* bitmap)
{
    assignBitmap(onBitmap, bitmap);
}

void Button::draw(CDrawContext* context)
{
    if (currentBitmap)
        context->drawBitmap(currentBitmap, getViewSize(), CPoint(0, 0), 1.f);
    setDirty(false);
}

CMouseEventResult Button::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        currentBitmap = pressedBitmap;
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
    if (pressedButtons == kLButton || both) {
        if (isToggle) {
            beginEdit();
            isOn = !isOn;
            currentBitmap = isOn ? onOrPressed() : offBitmap;
            CControl::setValue(isOn ? 1.f : 0.f);
        } else {
            currentBitmap = offBitmap;
            CControl::setValue(0.f);
        }
        valueChanged();
        endEdit();
    }
    invalid();
    if (buttons.isRightButton()) {
        if (rightPressed && getListener())
            callIfSet(rightClickCallback, getTag(), where);
        rightPressed = false;
    }
    if (both)
        rightPressed = false;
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
        isOn = x >= onThreshold;
        currentBitmap = isOn ? onOrPressed() : offBitmap;
    } else {
        currentBitmap = x >= onThreshold ? pressedBitmap : offBitmap;
    }
    setDirty(true);
}
