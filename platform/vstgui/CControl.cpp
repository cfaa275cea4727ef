/*
 * Keeps a control's value, range, default and tag, turns the value to and from a 0..1 fraction,
 * and passes changes and edit gestures to the listener and, unless host gestures are off, to the
 * frame. beginEdit and endEdit count nesting, so only the outermost pair reaches them.
 */
#include "CControl.h"

#include "CFrame.h"

#include <algorithm>

namespace VSTGUI {

CControl::CControl(const CRect& r, IControlListener* l, int32_t t, CBitmap* bitmap)
    : CView(r), controlListener(l), controlTag(t)
{
    if (bitmap)
        setBackground(bitmap);
}

// The edit count is not copied, so a copy never starts in an edit.
CControl::CControl(const CControl& c)
    : CView(c),
      controlListener(c.controlListener),
      controlTag(c.controlTag),
      value(c.value),
      vmin(c.vmin),
      vmax(c.vmax),
      defaultValue(c.defaultValue),
      hostGestures(c.hostGestures)
{
}

void CControl::setValueNormalized(float val)
{
    val = std::clamp(val, 0.f, 1.f);
    // Example: range 20..100 with 0.25 sets 40; inputs outside 0..1 are clamped first.
    setValue(vmin + val * (vmax - vmin));
}

float CControl::getValueNormalized() const
{
    float range = vmax - vmin;
    // A zero range reports 0 to avoid dividing by zero.
    return range == 0.f ? 0.f : (getValue() - vmin) / range;
}

void CControl::valueChanged()
{
    if (controlListener)
        controlListener->valueChanged(this);
}

void CControl::beginEdit()
{
    // Nested begins reach the host once: the host sees one gesture per press.
    if (editing++ > 0)
        return;
    if (controlListener)
        controlListener->controlBeginEdit(this);
    if (CFrame* frame = getFrame(); frame && hostGestures)
        frame->beginEdit(controlTag);
}

void CControl::endEdit()
{
    // An end without a matching begin is ignored, so the count never goes below zero.
    if (editing == 0)
        return;
    if (--editing > 0)
        return;
    // The end reaches the frame before the listener, the reverse of beginEdit's order.
    if (CFrame* frame = getFrame(); frame && hostGestures)
        frame->endEdit(controlTag);
    if (controlListener)
        controlListener->controlEndEdit(this);
}

} // namespace VSTGUI
