/*
 * Keeps the knob's place as position in 0..steps hundredths, turns it into a film-strip frame in
 * updateFrame and into a 0..1 value in report, which tells the listener only on a change. Drags,
 * the wheel and the default gesture move position; setValue takes host values without reporting
 * them back.
 */
#include "Knob.h"

#include "BitmapRef.h"
#include "CDrawContext.h"

#include <algorithm>

using namespace VSTGUI;

Knob::Knob(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* strip)
    : CControl(size, listener, tag, nullptr)
{
    setFilmStrip(strip);
}

void Knob::setFilmStrip(CBitmap* strip)
{
    filmStrip.reset(strip);
    if (!filmStrip)
        return;
    // Frames are square: the smaller side is a frame's, the longer one holds them all.
    int32_t w = int32_t(filmStrip->getWidth());
    int32_t h = int32_t(filmStrip->getHeight());
    int32_t side = std::min(w, h);
    frameSize = side;
    lastFrame = side > 0 ? std::max(std::max(w, h) / side - 1, 0) : 0;
    updateFrame();
}

Knob::Knob(const Knob& k)
    : CControl(k),
      filmStrip(k.filmStrip),
      lastFrame(k.lastFrame),
      frame(k.frame),
      frameSize(k.frameSize),
      lastY(k.lastY),
      steps(k.steps),
      position(k.position),
      dragScale(k.dragScale),
      shownValue(k.shownValue),
      lastReported(k.lastReported)
{
}

void Knob::updateFrame()
{
    // Integer steps: lastFrame 63 and position 50.7 give 63 * 50 / 100 = 31.
    frame = lastFrame * int32_t(position) / 100;
}

void Knob::report()
{
    float v = float(position / 100.0);
    shownValue = v;
    // shownValue lets setValue skip the same value coming back; lastReported keeps repeats from
    // reaching the listener.
    if (v != lastReported) {
        CControl::setValue(v);
        valueChanged();
    }
    lastReported = v;
}

void Knob::draw(CDrawContext* context)
{
    if (filmStrip)
        context->drawBitmap(filmStrip, getViewSize(), CPoint(0, double(frameSize) * frame), 1.f);
    setDirty(false);
}

CMouseEventResult Knob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Paired with endEdit in onMouseUp or onMouseCancel.
    beginEdit();
    if (buttons.isLeftButton())
        lastY = int32_t(where.y - getViewSize().top);
    // Ctrl alone, with no other modifier.
    bool ctrlClick = buttons.isLeftButton() && buttons.getModifierState() == kControl;
    if (ctrlClick || buttons.isDoubleClick()) {
        position = getDefaultValue() * 100.f;
        updateFrame();
        report();
    }
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    int32_t y = int32_t(where.y - getViewSize().top);
    // Upward motion raises the knob.
    double delta = lastY - y;
    lastY = y;
    if (buttons.getModifierState() == kShift)
        delta *= 0.125;
    position = std::clamp(position + dragScale * delta, 0.0, double(steps));
    updateFrame();
    report();
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseCancel()
{
    endEdit();
    return kMouseEventHandled;
}

bool Knob::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const CButtonState& buttons)
{
    // One hundredth of the range per notch, whatever the distance.
    if (distance > 0)
        position += 1;
    else if (distance < 0)
        position -= 1;
    position = std::clamp(position, 0.0, double(steps));
    updateFrame();
    // A wheel notch is an edit of its own, so a host recording automation records it.
    beginEdit();
    report();
    endEdit();
    invalid();
    return true;
}

void Knob::setValue(float x)
{
    if (!(x >= 0.f && x <= 1.f) || x == shownValue)
        return;
    position = 100.f * x;
    updateFrame();
    shownValue = x;
    // Forces the next report through even if it matches the value last sent.
    lastReported = -1.f;
    CControl::setValue(x);
    // The plug-in's knobs follow host automation at once.
    invalid();
}

void Knob::setDefaultValue(float x)
{
    // NaN and out-of-range defaults fall back to 0.5.
    if (!(x >= 0.f && x <= 1.f))
        x = 0.5f;
    CControl::setDefaultValue(x);
}
