/*
 * Keeps the handle rectangle and the control value in step both ways. Mouse presses and drags move
 * the handle and derive the value from its left edge, while setValue places the handle from the
 * value. Only changes made with the mouse are reported, through the callback.
 */
#include "MiniSlider.h"

#include "CDrawContext.h"
#include "CGraphicsPath.h"

#include <algorithm>

using namespace VSTGUI;

MiniSlider::MiniSlider(const CRect& size, IControlListener* listener, int32_t tag) : CControl(size, listener, tag)
{
    // The handle starts at the left end, one pixel inside the top and bottom edges.
    handleRect = CRect(size.left, size.top + 1, size.left + handleWidth, size.bottom - 1);
}

int32_t MiniSlider::minLeft() const
{
    return int32_t(getViewSize().left);
}

int32_t MiniSlider::maxLeft() const
{
    return int32_t(getViewSize().right) - handleWidth;
}

void MiniSlider::moveHandleTo(int32_t L)
{
    // When the view is narrower than the handle, the upper bound is raised to minLeft, so the
    // clamp always gets a valid range.
    L = std::clamp(L, minLeft(), std::max(minLeft(), maxLeft()));
    handleRect.left = L;
    handleRect.right = L + handleWidth;
    // A 106-pixel view gives a travel of 100, so a left edge 25 pixels in gives 0.25. A travel of
    // zero or less gives 0.
    const double travel = getWidth() - handleWidth;
    CControl::setValue(travel > 0 ? float((L - minLeft()) / travel) : 0.f);
}

void MiniSlider::report()
{
    // The callback fires only while a listener is also set.
    if (getListener() && changeCallback)
        changeCallback(this);
}

void MiniSlider::draw(CDrawContext* context)
{
    context->setDrawMode(kAntiAliasing);
    auto fillRound = [context](const CRect& r, const CColor& c) {
        CGraphicsPath* path = context->createGraphicsPath();
        path->addRoundRect(r, 2);
        context->setFillColor(c);
        context->drawGraphicsPath(path, CDrawContext::kPathFilled);
        path->forget();
    };
    fillRound(getViewSize(), CColor(colour.red, colour.green, colour.blue, 64));
    CRect inner(getViewSize());
    inner.inset(2, 2);
    fillRound(inner, trackColour);
    fillRound(inner, CColor(colour.red, colour.green, colour.blue, 51));
    context->setFillColor(handleColour);
    context->drawRect(handleRect, kDrawFilled);
    context->setFrameColor(handleColour == CColor(0, 0, 0, 255) ? CColor(82, 82, 82, 255) : CColor(127, 127, 127, 255));
    context->setLineWidth(1);
    context->drawRect(handleRect, kDrawStroked);
    setDirty(false);
}

CMouseEventResult MiniSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    if (buttons.getModifierState() == kControl) {
        setValue(getDefaultValue());
        report();
        return kMouseEventHandled;
    }
    lastX = where.x;
    // On the handle the drag starts where it is, without a jump.
    if (handleRect.pointInside(where))
        return kMouseEventHandled;
    // A press off the handle centres the handle on the pointer: a press at x 50 puts its left edge
    // at 47, before clamping.
    moveHandleTo(int32_t(where.x - handleWidth / 2));
    report();
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult MiniSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Each move shifts the handle by the pointer's step since the last event, so the offset
    // between pointer and handle is kept.
    moveHandleTo(int32_t(handleRect.left + (where.x - lastX)));
    report();
    invalid();
    // Past either end the pointer is held at the end, so that the handle follows it exactly
    // when it comes back.
    lastX = std::clamp(where.x, double(minLeft()), double(std::max(minLeft(), maxLeft())));
    return kMouseEventHandled;
}

void MiniSlider::setValue(float v)
{
    if (v == getValue())
        return;
    CControl::setValue(v);
    const int32_t L = int32_t(int32_t(getWidth() - handleWidth) * v + minLeft());
    handleRect.left = L;
    handleRect.right = L + handleWidth;
    setDirty(true);
}
