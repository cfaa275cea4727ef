/*
 * Implements the spin box. A press steps the number by one, up or down by which half was hit,
 * reports the new normalised value, and starts a chain of three timers that keep stepping while
 * the button is held and speed up after a while. All three timers post to notify, which tells them
 * apart by sender. lastReported is the shared guard: report skips a value equal to it, and
 * setValue ignores a value equal to it, so a reported value coming back from the host is not
 * applied twice.
 */
#include "SpinBox.h"

#include "CDrawContext.h"
#include "DrawHelpers.h"
#include "IntToString.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace VSTGUI;

namespace {

// Timer times are in milliseconds: the repeat starts 200 ms after a press.
constexpr uint32_t kPressDelay = 200;
constexpr uint32_t kRepeat = 100;
// After 2500 ms of repeating, the interval drops from 100 ms to 20 ms.
constexpr uint32_t kAccelAfter = 2500;
constexpr uint32_t kFastRepeat = 20;
// The text has room for three digits and a sign.
constexpr int32_t kShownLimit = 999;

} // namespace

// The last argument is ignored.
SpinBox::SpinBox(const CRect& size, IControlListener* listener, int32_t tag, int32_t)
    : CControl(size, listener, tag, nullptr)
{
    makeTimers();
}

// The timers are not copied: each copy makes its own, because a timer sends its ticks to the
// object it was created with; pressed and direction start at their defaults.
SpinBox::SpinBox(const SpinBox& b)
    : CControl(b),
      maxNumber(b.maxNumber),
      minNumber(b.minNumber),
      number(b.number),
      lastReported(b.lastReported),
      enabled(b.enabled),
      text(b.text),
      defaultNumber(b.defaultNumber),
      backColour(b.backColour),
      fontColour(b.fontColour),
      font(b.font)
{
    makeTimers();
}

SpinBox::~SpinBox()
{
    // Timers are stopped before they are released so none can fire into a box being destroyed.
    stopTimers();
    for (CVSTGUITimer* timer : {repeatTimer, delayTimer, accelTimer})
        timer->forget();
}

void SpinBox::stopTimers()
{
    for (CVSTGUITimer* timer : {repeatTimer, delayTimer, accelTimer})
        timer->stop();
}

void SpinBox::makeTimers()
{
    // All three are created stopped; each one's fire time is set again just before it is started.
    repeatTimer = new CVSTGUITimer(this, kRepeat, false);
    delayTimer = new CVSTGUITimer(this, kRepeat, false);
    accelTimer = new CVSTGUITimer(this, kRepeat, false);
}

// When the value is 0 the number follows the new lowest, so a box set to min 1 shows 1 at once;
// nothing is reported.
void SpinBox::setMinNumber(int n)
{
    minNumber = n;
    if (getValue() == 0.f) {
        number = n;
        updateText();
    }
}

void SpinBox::setDefaultNumber(int n)
{
    // Clamped into the current range, so a default of 100 with max 64 becomes 64; if min exceeds
    // max the result is min.
    defaultNumber = std::max(minNumber, std::min(n, maxNumber));
}

void SpinBox::setEnabled(bool state)
{
    enabled = state;
    setDirty(true);
}

void SpinBox::showNumber(int32_t n)
{
    // Clamped to 0..999, not to minNumber..maxNumber, so an outside number may lie beyond the
    // range.
    number = std::clamp(n, 0, 999);
    updateText();
    lastReported = -1.f;
    invalid();
}

void SpinBox::updateText()
{
    text = intToString(number);
}

float SpinBox::numberValue() const
{
    // A zero range gives 0 instead of dividing by zero; otherwise min 0, max 64 and number 16 give
    // 0.25.
    int32_t range = maxNumber - minNumber;
    if (range == 0)
        return 0.f;
    return std::clamp(float(number - minNumber) / float(range), 0.f, 1.f);
}

void SpinBox::report()
{
    float v = numberValue();
    // An unchanged value, such as a step pushed back against the limit, is not reported again.
    if (v != lastReported) {
        CControl::setValue(v);
        valueChanged();
    }
    lastReported = v;
}

void SpinBox::draw(CDrawContext* context)
{
    context->setLineWidth(1);
    context->setFrameColor(CColor(127, 127, 127, 255));
    CRect inset = getViewSize();
    inset.inset(1, 1);
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(backColour);
    drawhelpers::roundRect(context, inset, 4, CDrawContext::kPathFilled);
    drawhelpers::roundRect(context, inset, 4, CDrawContext::kPathStroked);

    context->setFont(font);
    context->setFontColor(fontColour);
    CRect textRect(inset);
    textRect.offset(4, 0);
    context->drawString(text.c_str(), textRect, kLeftText, true);

    // The arrows appear only while enabled: a triangle pointing up in the upper half and one
    // pointing down in the lower half, along the right edge.
    if (enabled) {
        const CRect& size = getViewSize();
        int L = int(size.left);
        int T = int(size.top);
        CCoord w = size.getWidth();
        CCoord h = size.getHeight();
        context->setFillColor(CColor(127, 127, 127, 255));
        drawhelpers::triangle(context, CPoint(L + w - 15, T + h / 2 - 2), CPoint(L + w - 3, T + h / 2 - 2),
                              CPoint(L + w - 9, T + 4));
        drawhelpers::triangle(context, CPoint(L + w - 15, T + h / 2 + 2), CPoint(L + w - 3, T + h / 2 + 2),
                              CPoint(L + w - 9, T + h - 4));
    }
}

CMouseEventResult SpinBox::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!enabled)
        return kMouseEventNotHandled;
    // Press to release is one gesture; the repeat's steps fall inside it.
    beginEdit();
    // Control with the left button resets to the default and reports it without starting any
    // timers; the edit still ends on release.
    if (buttons.isLeftButton() && buttons.getModifierState() == kControl) {
        number = defaultNumber;
        report();
        updateText();
        setDirty(true);
        pressed = true;
        return kMouseEventHandled;
    }
    // Below the middle steps down: with height 20, a press 15 pixels from the top gives -1.
    direction = int32_t(where.y - getViewSize().top) > int32_t(getHeight() / 2) ? -1 : 1;
    // The upper bound is raised to at least the lower one, because std::clamp needs lo <= hi.
    number = std::clamp(number + direction, minNumber, std::max(minNumber, maxNumber));
    report();
    updateText();
    invalid();
    pressed = true;
    // Every hold times its repeat and its speed-up from its own press.
    stopTimers();
    // The delay timer fires once; its handler stops it and starts the repeat.
    delayTimer->setFireTime(kPressDelay);
    delayTimer->start();
    return kMouseEventHandled;
}

CMouseEventResult SpinBox::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // Release and cancel share the same cleanup: timers stop and the edit gesture ends.
    return onMouseCancel();
}

CMouseEventResult SpinBox::onMouseCancel()
{
    direction = 0;
    pressed = false;
    stopTimers();
    endEdit();
    return kMouseEventHandled;
}

CMessageResult SpinBox::notify(CBaseObject* sender, IdStringPtr message)
{
    // Anything other than a timer tick goes to CControl.
    if (!message || std::strcmp(message, CVSTGUITimer::kMsgTimer) != 0)
        return CControl::notify(sender, message);
    if (sender == repeatTimer) {
        // direction becomes 0 at a limit, so the repeat keeps ticking but changes nothing until
        // release.
        if (direction != 0) {
            number += direction;
            // With max 64, number 64 plus 1 gives 65, which is clamped back to 64 and ends the
            // run.
            if (number > maxNumber || number < minNumber) {
                number = std::clamp(number, minNumber, std::max(minNumber, maxNumber));
                direction = 0;
            }
            report();
            updateText();
            invalid();
        }
    } else if (sender == delayTimer) {
        delayTimer->stop();
        // The repeat and speed-up start only if the button is still held.
        if (pressed) {
            repeatTimer->setFireTime(kRepeat);
            repeatTimer->start();
            accelTimer->setFireTime(kAccelAfter);
            accelTimer->start();
        }
    } else if (sender == accelTimer) {
        accelTimer->stop();
        if (pressed)
            repeatTimer->setFireTime(kFastRepeat);
    } else {
        return kMessageUnknown;
    }
    return kMessageNotified;
}

void SpinBox::setValue(float x)
{
    // Values from outside are ignored while disabled, when equal to the last one reported, and
    // when not finite.
    if (!enabled || x == lastReported || !std::isfinite(x))
        return;
    CControl::setValue(x);
    lastReported = x;
    // Rounded to the nearest number, so every value the box reports maps back to its number.
    double n = double(minNumber) + std::floor(double(maxNumber - minNumber) * double(x) + 0.5);
    // Clamped only to the three digits the text can show, not to minNumber..maxNumber.
    number = int32_t(std::clamp(n, double(-kShownLimit), double(kShownLimit)));
    updateText();
    invalid();
}
