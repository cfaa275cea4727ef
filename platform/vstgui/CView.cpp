/*
 * The base view keeps its rectangle, mouseable area, visibility and alpha, and a counted reference
 * on a background bitmap. It has two redraw paths. setDirty marks the view and, once it is
 * attached, tells the frame. invalid and invalidRect pass a rectangle up the parentView chain.
 * attached and removed maintain attachedFlag, and getFrame walks up through the parents. That walk
 * ends in null unless some ancestor's override of getFrame answers otherwise.
 */
#include "CView.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"

namespace VSTGUI {

CView::CView(const CRect& r) : viewRect(r), mouseableArea(r) {}

CView::CView(const CView& v)
    : CBaseObject(v),
      viewRect(v.viewRect),
      mouseableArea(v.mouseableArea),
      backgroundBitmap(v.backgroundBitmap),
      tooltip(v.tooltip),
      alphaValue(v.alphaValue),
      visible(v.visible),
      transparent(v.transparent),
      mouseEnabled(v.mouseEnabled)
{
    // The copy shares the bitmap pointer and takes its own reference, balanced by the destructor.
    // Parent, dirty and attached state are not copied, so a copy starts detached.
    if (backgroundBitmap)
        backgroundBitmap->remember();
}

CView::~CView()
{
    if (backgroundBitmap)
        backgroundBitmap->forget();
}

void CView::draw(CDrawContext* context)
{
    if (backgroundBitmap)
        backgroundBitmap->draw(context, viewRect);
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

void CView::setDirty(bool state)
{
    dirty = state;
    // Clearing only resets the flag; only marking notifies.
    if (state)
        tellFrameOfDirtyView();
}

void CView::tellFrameOfDirtyView() const
{
    // A detached view just keeps the flag; attached reports it once the view joins a tree.
    if (!attachedFlag)
        return;
    if (CFrame* frame = getFrame())
        frame->noteDirtyView();
}

void CView::invalid()
{
    // A full repaint is requested, so a pending dirty mark is no longer needed.
    dirty = false;
    invalidRect(viewRect);
}

void CView::invalidRect(const CRect& rect)
{
    // viewRect is already in the parent's coordinates, so the rectangle is forwarded unchanged;
    // hidden or detached views request nothing.
    if (attachedFlag && visible && parentView)
        parentView->invalidRect(rect);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseCancel()
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&)
{
    return false;
}

bool CView::hitTest(const CPoint& where, const CButtonState&)
{
    return mouseableArea.pointInside(where);
}

void CView::setViewSize(const CRect& rect, bool doInvalid)
{
    if (rect == viewRect)
        return;
    // Invalidating before and after the change repaints both the old and the new area, e.g. moving
    // from (0,0,10,10) to (20,0,30,10) repaints both squares.
    if (doInvalid)
        invalid();
    // A mouseable area that followed the view keeps following it.
    if (mouseableArea == viewRect)
        mouseableArea = rect;
    viewRect = rect;
    if (doInvalid)
        invalid();
}

CPoint& CView::localToFrame(CPoint& point) const
{
    // Each ancestor's top-left is added: a point (5,5) in a view whose parent sits at left 100,
    // top 50 inside a root at 0,0 becomes (105,55).
    for (const CView* p = parentView; p; p = p->parentView)
        point.offset(p->viewRect.left, p->viewRect.top);
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    for (const CView* p = parentView; p; p = p->parentView)
        point.offset(-p->viewRect.left, -p->viewRect.top);
    return point;
}

void CView::setVisible(bool state)
{
    if (state == visible)
        return;
    if (state) {
        visible = true;
        // visible is set before invalid because invalidRect does nothing for a hidden view.
        invalid();
        tellFrameOfDirtyView(); // views inside may have been marked while hidden
    } else {
        // When hiding, the area is invalidated while the view still counts as visible, so the
        // repaint request still goes out.
        invalid();
        visible = false;
    }
}

void CView::setAlphaValue(float alpha)
{
    if (alpha == alphaValue)
        return;
    alphaValue = alpha;
    invalid();
}

void CView::setBackground(CBitmap* bitmap)
{
    if (bitmap == backgroundBitmap)
        return;
    // The new bitmap is remembered before the old one is released.
    if (bitmap)
        bitmap->remember();
    if (backgroundBitmap)
        backgroundBitmap->forget();
    backgroundBitmap = bitmap;
    setDirty(true);
}

bool CView::attached(CView* parent)
{
    // A second attach returns false and changes nothing.
    if (attachedFlag)
        return false;
    parentView = parent;
    attachedFlag = true;
    // A dirty mark set while detached is reported to the frame now.
    if (dirty)
        tellFrameOfDirtyView();
    return true;
}

bool CView::removed(CView*)
{
    if (!attachedFlag)
        return false;
    // The frame hears of the removal while attachedFlag and parentView are still set, so getFrame
    // can still reach it.
    if (CFrame* frame = getFrame())
        frame->onViewRemoved(this);
    attachedFlag = false;
    return true;
}

CFrame* CView::getFrame() const
{
    return parentView ? parentView->getFrame() : nullptr;
}

} // namespace VSTGUI
