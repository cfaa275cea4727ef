/*
 * Draws the sync-type switch as a faint rounded track with a solid block a quarter of its height
 * at the current position, and maps the pointer's height to a position. A change made with the
 * mouse is reported as a gesture of its own; a value from outside only moves the block.
 */
#include "Switch2.h"

#include "CDrawContext.h"
#include "DrawHelpers.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

Switch2::Switch2(const CRect& size, IControlListener* listener)
    : CControl(size, listener, kSyncTypeTag, nullptr), segmentRect(0, 0, size.getWidth(), size.getHeight() / 4)
{
}

void Switch2::draw(CDrawContext* context)
{
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(CColor(127, 127, 127, 64));
    drawhelpers::roundRect(context, getViewSize(), 4, CDrawContext::kPathFilled);
    // With height 80, position 2 puts the block's top 40 pixels down.
    segmentRect.moveTo(int(getViewSize().left), int(getViewSize().top) + position * segmentRect.getHeight());
    context->setFillColor(CColor(127, 127, 127, 255));
    drawhelpers::roundRect(context, segmentRect, 1, CDrawContext::kPathFilled);
}

CMouseEventResult Switch2::pick(const CPoint& where, bool isMove)
{
    double h = segmentHeight();
    // Height 80 gives segments of 20, so y = 45 gives 45 / 20 = 2.25, truncated to 2.
    int p = h > 0 ? int(int(where.y - getViewSize().top) / h) : 0;
    // Dragging below the bottom stays at the last position, 3.
    p = std::min(p, positions - 1);
    if (isMove)
        p = std::max(p, 0);
    // lastPosition stops repeat reports while the pointer stays in one segment.
    if (p != lastPosition) {
        position = p;
        // A change is a gesture of its own, so a host recording automation records it.
        beginEdit();
        // The value is the position over 3: position 2 gives 2/3.
        CControl::setValue(float(p) / float(positions - 1));
        valueChanged();
        endEdit();
        invalid();
    }
    lastPosition = p;
    return kMouseEventHandled;
}

CMouseEventResult Switch2::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    return pick(where, false);
}

CMouseEventResult Switch2::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    return pick(where, true);
}

void Switch2::setValue(float x)
{
    if (!std::isfinite(x))
        return;
    // The scaled value is truncated, so x = 0.5 gives int(1.5) = 1 and x = 1 gives 3.
    int p = int(float(positions - 1) * std::clamp(x, 0.f, 1.f));
    if (p != position) {
        position = lastPosition = p;
        CControl::setValue(x);
        setDirty(true);
    }
}
