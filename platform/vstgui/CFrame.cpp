/*
 * Turns platform events in window pixels into view events in pixels of the 100 % view by dividing
 * by zoom times screen scale, and paints by scaling the cairo context the other way. The chain of
 * views under the pointer is kept in mouseViews, each holding a reference, and entered and exited
 * events go out as that chain changes. Mouse observers hear of those changes and may consume
 * presses and moves before the views see them. Tooltips come from a timer restarted on idle moves
 * and show as a child view of the frame. Drags go to the innermost container with a drop target,
 * and keys go first to the views under the mouse.
 */
#include "CFrame.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CVSTGUITimer.h"
#include "TooltipView.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace VSTGUI {

// At construction zoom is 1, so originalSize, the 100 % size that zoom and screen scale multiply
// into the window size, equals the view size.
CFrame::CFrame(const CRect& r, VSTGUIEditorInterface* ed)
    : CViewContainer(CRect(0, 0, r.getWidth(), r.getHeight())), editor(ed), originalSize(getViewSize())
{
    // The frame is the root: its children count as attached from the start.
    attachedFlag = true;
}

CFrame::~CFrame()
{
    // The timer is stopped before it is released; the tracked mouse views are released last, as
    // each holds a reference taken in updateMouseViews.
    if (tooltipTimer) {
        tooltipTimer->stop();
        tooltipTimer->forget();
        tooltipTimer = nullptr;
    }
    tooltipView = nullptr;
    removeAll(true);
    for (CView* v : mouseViews)
        v->forget();
    mouseViews.clear();
}

bool CFrame::open(void* parent, PlatformType type)
{
    // A second open fails while the first platform frame lives.
    if (platformFrame)
        return false;
    platformFrame = getPlatformFactory().createFrame(this, windowSize(), parent, type);
    if (!platformFrame)
        return false;
    screenScale = platformFrame->getScaleFactor();
    // The negated test also catches NaN, which fails every comparison; zero, negative and NaN
    // scales all fall back to 1.
    if (!(screenScale > 0))
        screenScale = 1.0;
    // windowSize was computed before screenScale was read, so it is set again for the platform's
    // scale: 400 by 300 at scale 2 becomes 800 by 600.
    platformFrame->setSize(windowSize());
    invalid();
    return true;
}

void CFrame::close()
{
    if (tooltipTimer)
        tooltipTimer->stop();
    tooltipView = nullptr;
    mouseObservers.clear();
    removeAll(true);
    platformFrame.reset();
    // Releases the frame's own reference, so the frame may be destroyed here; nothing of it is
    // touched afterwards.
    forget();
}

CRect CFrame::windowSize() const
{
    double s = deviceScale();
    // Example: 400 by 300 at zoom 1.5 and scale 2 gives 1200 by 900; rounding keeps fractional
    // products on whole pixels.
    return CRect(0, 0, std::round(originalSize.getWidth() * s), std::round(originalSize.getHeight() * s));
}

CPoint CFrame::toView(const CPoint& p) const
{
    double s = deviceScale();
    return CPoint(p.x / s, p.y / s);
}

bool CFrame::setZoom(double zoomFactor)
{
    // The negated test refuses NaN along with zero and negatives; isfinite refuses infinity.
    if (!(zoomFactor > 0) || !std::isfinite(zoomFactor))
        return false;
    if (zoomFactor == zoom)
        return true;
    zoom = zoomFactor;
    // CView's setViewSize is called directly, past this class's override, so originalSize stays
    // the 100 % size while the frame takes the zoomed one.
    CView::setViewSize(CRect(0, 0, originalSize.getWidth() * zoom, originalSize.getHeight() * zoom), false);
    if (platformFrame)
        platformFrame->setSize(windowSize());
    invalid();
    return true;
}

void CFrame::setViewSize(const CRect& rect, bool doInvalid)
{
    // The new size is the window's at the current zoom.
    originalSize = CRect(0, 0, rect.getWidth() / zoom, rect.getHeight() / zoom);
    // At zoom 2 a width of 800 gives originalSize 400, while the frame keeps 800; the window then
    // takes windowSize, which also multiplies by screen scale.
    CView::setViewSize(CRect(0, 0, rect.getWidth(), rect.getHeight()), false);
    if (platformFrame)
        platformFrame->setSize(windowSize());
    if (doInvalid)
        invalid();
}

double CFrame::getScaleFactor() const
{
    return screenScale;
}

void CFrame::registerMouseObserver(IMouseObserver* observer)
{
    if (observer && std::find(mouseObservers.begin(), mouseObservers.end(), observer) == mouseObservers.end())
        mouseObservers.push_back(observer);
}

void CFrame::unregisterMouseObserver(IMouseObserver* observer)
{
    mouseObservers.erase(std::remove(mouseObservers.begin(), mouseObservers.end(), observer), mouseObservers.end());
}

void CFrame::enableTooltips(bool state, uint32_t delayTimeInMs)
{
    tooltips = state;
    tooltipDelay = delayTimeInMs;
    if (!state)
        cancelTooltip();
}

void CFrame::restartTooltipTimer()
{
    hideTooltip();
    // A shown tooltip is hidden first; with tooltips off, a zero delay or no platform frame
    // nothing is scheduled. The timer is made once and reused, its delay set again each time as
    // enableTooltips may have changed it.
    if (!tooltips || tooltipDelay == 0 || !platformFrame)
        return;
    if (!tooltipTimer)
        tooltipTimer = new CVSTGUITimer(this, tooltipDelay);
    tooltipTimer->stop();
    tooltipTimer->setFireTime(tooltipDelay);
    tooltipTimer->start();
}

// Hides the tooltip and the one pending.
void CFrame::cancelTooltip()
{
    hideTooltip();
    if (tooltipTimer)
        tooltipTimer->stop();
}

void CFrame::showTooltip()
{
    // The innermost view under the mouse that has a text.
    for (auto it = mouseViews.rbegin(); it != mouseViews.rend(); ++it) {
        const std::string& text = (*it)->getTooltipText();
        if (text.empty())
            continue;
        // The tooltip gets the frame's 100 % size, since it lies among the children in unzoomed
        // pixels.
        tooltipView = new TooltipView(text, lastMousePoint, getViewSize().getWidth() / zoom,
                                      getViewSize().getHeight() / zoom);
        addView(tooltipView);
        tooltipView->invalid();
        return;
    }
}

void CFrame::hideTooltip()
{
    if (!tooltipView)
        return;
    // The member is cleared before removal, so nothing reached during removeView still sees a
    // tooltip as shown; the view is invalidated while still in the tree.
    CView* v = tooltipView;
    tooltipView = nullptr;
    v->invalid();
    removeView(v, true);
}

CMessageResult CFrame::notify(CBaseObject* sender, IdStringPtr message)
{
    if (sender == tooltipTimer && tooltipTimer) {
        // Stopping the timer makes each restart fire once; a tooltip already shown is kept.
        tooltipTimer->stop();
        if (!tooltipView)
            showTooltip();
        return kMessageNotified;
    }
    return CViewContainer::notify(sender, message);
}

int32_t CFrame::dispatchKey(VstKeyCode& keyCode, bool down)
{
    // The frame and every target are retained for the whole walk, as a key handler may remove
    // views or release the frame.
    remember();
    int32_t result = -1;
    // Targets are the views under the mouse, innermost first, then the frame's direct children
    // from the topmost down, each taken once.
    std::vector<CView*> targets(mouseViews.rbegin(), mouseViews.rend());
    for (uint32_t i = getNbViews(); i-- > 0;)
        if (std::find(targets.begin(), targets.end(), getView(i)) == targets.end())
            targets.push_back(getView(i));
    for (CView* v : targets)
        v->remember();
    // -1 means not handled: the first attached target that answers otherwise ends the search, and
    // views detached by an earlier handler are skipped.
    for (CView* v : targets) {
        if (result == -1 && v->isAttached())
            result = down ? v->onKeyDown(keyCode) : v->onKeyUp(keyCode);
    }
    for (CView* v : targets)
        v->forget();
    forget();
    return result;
}

int32_t CFrame::onKeyDown(VstKeyCode& keyCode)
{
    return dispatchKey(keyCode, true);
}

int32_t CFrame::onKeyUp(VstKeyCode& keyCode)
{
    return dispatchKey(keyCode, false);
}

bool CFrame::platformOnKeyDown(VstKeyCode& keyCode)
{
    // Only a result of 1 counts as handled for the platform.
    return onKeyDown(keyCode) == 1;
}

bool CFrame::platformOnKeyUp(VstKeyCode& keyCode)
{
    return onKeyUp(keyCode) == 1;
}

void CFrame::idle()
{
    if (!dirtyViews)
        return;
    // The flag is cleared before the walk, so a view marked dirty during it sets it again and is
    // seen at the next idle.
    dirtyViews = false;
    remember();
    idleView(this);
    forget();
}

void CFrame::idleView(CView* view)
{
    // A hidden view is skipped along with everything inside it.
    if (!view->isVisible())
        return;
    if (view->isDirty())
        view->invalid();
    if (CViewContainer* container = view->asViewContainer()) {
        for (uint32_t i = 0; i < container->getNbViews(); ++i)
            idleView(container->getView(i));
    }
}

DragResult CFrame::doDragAndDrop(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap)
{
    // Nothing is dragged without a platform frame, a source, or at least one item in it.
    if (!platformFrame || !source || source->getCount() == 0)
        return kDragError;
    remember();
    DragResult result = platformFrame->doDrag(source, offset, dragBitmap);
    forget();
    return result;
}

void CFrame::beginEdit(int32_t index)
{
    if (editor)
        editor->beginEdit(index);
}

void CFrame::endEdit(int32_t index)
{
    if (editor)
        editor->endEdit(index);
}

void CFrame::invalid()
{
    // The frame's own dirty mark is cleared and the whole window, in device pixels, is
    // invalidated.
    setDirty(false);
    if (platformFrame)
        platformFrame->invalidRect(windowSize());
}

void CFrame::invalidRect(const CRect& rect)
{
    if (!platformFrame || rect.isEmpty())
        return;
    // Example: at device scale 1.5, a rect from 10 to 21 becomes 15 to 31.5, is made integral,
    // then bounded by the window.
    double s = deviceScale();
    CRect r(rect.left * s, rect.top * s, rect.right * s, rect.bottom * s);
    r.makeIntegral();
    r.bound(windowSize());
    if (!r.isEmpty())
        platformFrame->invalidRect(r);
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect area(updateRect);
    // Children lie in unzoomed pixels, so the area is bounded by the 100 % size rather than by the
    // frame's zoomed size.
    area.bound(originalSize);
    if (area.isEmpty())
        return;
    context->saveGlobalState();
    context->setClipRect(area);
    // The background leaves the state as it found it for the children.
    context->saveGlobalState();
    if (CBitmap* bitmap = getBackground()) {
        // The bitmap is laid over the whole 100 % area; the clip set above limits it to the update
        // area.
        bitmap->draw(context, originalSize);
    } else if (getBackgroundColor().alpha != 0) {
        context->setFillColor(getBackgroundColor());
        context->drawRect(area, kDrawFilled);
    }
    context->restoreGlobalState();
    drawChildren(context, area);
    context->restoreGlobalState();
    setDirty(false);
}

void CFrame::platformDrawRect(cairo_t* cr, const CRect& updateRect)
{
    remember();
    // updateRect arrives in device pixels. The black paint comes before cairo_scale; everything
    // after is in view pixels, as CDrawContext expects the scale already applied. Example: at
    // scale 2, an update from 0 to 200 becomes an area from 0 to 100.
    double s = deviceScale();
    cairo_save(cr);
    cairo_rectangle(cr, updateRect.left, updateRect.top, updateRect.getWidth(), updateRect.getHeight());
    cairo_clip(cr);
    // Whatever the views leave uncovered shows black, as an empty window would.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, s, s);
    {
        CDrawContext context(cr, s);
        CRect area(updateRect.left / s, updateRect.top / s, updateRect.right / s, updateRect.bottom / s);
        drawRect(&context, area);
    }
    cairo_restore(cr);
    forget();
}

// Observers are walked on a copy of the list, as any of them may unregister itself (or
// another) on the way.
void CFrame::tellObservers(void (IMouseObserver::*event)(CView*, CFrame*), CView* view)
{
    for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers))
        (o->*event)(view, this);
}

bool CFrame::observerTakes(ObserverMouseEvent event, const CPoint& where, const CButtonState& buttons,
                           CMouseEventResult& result)
{
    for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers)) {
        // The first observer answering anything but not handled or not implemented wins; the rest
        // are not asked.
        const CMouseEventResult r = (o->*event)(this, where, buttons);
        if (r != kMouseEventNotHandled && r != kMouseEventNotImplemented) {
            result = r;
            return true;
        }
    }
    return false;
}

void CFrame::updateMouseViews(const CPoint& where, const CButtonState& buttons)
{
    // The chain of views under the pointer, outermost first.
    std::vector<CView*> chain;
    const CViewContainer* container = this;
    CPoint local(where);
    while (container) {
        CView* v = container->getViewAt(local);
        if (!v)
            break;
        chain.push_back(v);
        container = dynamic_cast<CViewContainer*>(v);
        if (container)
            local.offset(-v->getViewSize().left, -v->getViewSize().top);
    }
    // keep counts the leading views shared by the old and new chains; the rest of the old chain
    // exits innermost first, then the new views enter outermost first. Example: old A, B, C and
    // new A, D give keep 1, so C and B exit and D enters.
    size_t keep = 0;
    while (keep < chain.size() && keep < mouseViews.size() && chain[keep] == mouseViews[keep])
        ++keep;
    exitMouseViews(keep, where, buttons);
    for (size_t i = keep; i < chain.size(); ++i) {
        CView* v = chain[i];
        // A handler of the entries before may have taken this view, or its parent, out of the
        // tree; the views still tracked are alive (each holds a reference).
        if (mouseViews.size() != i)
            break;
        // The parent is the frame for the first entry, else the view entered just before; if it no
        // longer holds v, the rest of the chain is stale and entering stops.
        auto* parent = i == 0 ? static_cast<CViewContainer*>(this) : dynamic_cast<CViewContainer*>(mouseViews[i - 1]);
        if (!parent || !parent->isChild(v))
            break;
        // The reference is taken before any handler runs; exitMouseViews and onViewRemoved release
        // it.
        v->remember();
        mouseViews.push_back(v);
        CPoint p(where);
        v->frameToLocal(p);
        v->onMouseEntered(p, buttons);
        tellObservers(&IMouseObserver::onMouseEntered, v);
    }
}

void CFrame::exitMouseViews(size_t keep, const CPoint& where, const CButtonState& buttons)
{
    while (mouseViews.size() > keep) {
        // The view leaves the list before its handlers run, and its reference is released only
        // after the observers were told, so it stays alive through them.
        CView* v = mouseViews.back();
        mouseViews.pop_back();
        CPoint p(where);
        v->frameToLocal(p);
        v->onMouseExited(p, buttons);
        tellObservers(&IMouseObserver::onMouseExited, v);
        v->forget();
    }
}

void CFrame::onViewRemoved(CView* view)
{
    auto it = std::find(mouseViews.begin(), mouseViews.end(), view);
    if (it != mouseViews.end()) {
        // Views inside the removed one go with it.
        for (auto j = it; j != mouseViews.end(); ++j)
            (*j)->forget();
        mouseViews.erase(it, mouseViews.end());
    }
    // The drag and tooltip pointers hold no reference, so they are only cleared.
    if (dragContainer == view)
        dragContainer = nullptr;
    if (tooltipView == view)
        tooltipView = nullptr;
}

CMouseEventResult CFrame::platformOnMouseDown(CPoint& windowPoint, const CButtonState& buttons)
{
    CPoint where = toView(windowPoint);
    if (belongsToHold(buttons)) {
        // Another button during a hold: the holder ignores it, and no observer sees it.
        CPoint p(where);
        return CViewContainer::onMouseDown(p, buttons);
    }
    remember();
    // A press cancels any tooltip, and the chain is updated first, so entered events come before
    // the press reaches observers or views.
    cancelTooltip();
    updateMouseViews(where, buttons);
    CMouseEventResult result = kMouseEventNotHandled;
    if (!observerTakes(&IMouseObserver::onMouseDown, where, buttons, result)) {
        CPoint p(where);
        result = CViewContainer::onMouseDown(p, buttons);
    }
    forget();
    return result;
}

CMouseEventResult CFrame::platformOnMouseMoved(CPoint& windowPoint, const CButtonState& buttons)
{
    CPoint where = toView(windowPoint);
    remember();
    // The timer restarts only on a real move, or when no tooltip is shown; with a button down the
    // tooltip is hidden instead.
    if (where != lastMousePoint || !tooltipView) {
        lastMousePoint = where;
        if (buttons.getButtonState() == 0)
            restartTooltipTimer();
        else
            hideTooltip();
    }
    updateMouseViews(where, buttons);
    CMouseEventResult result = kMouseEventNotHandled;
    if (!observerTakes(&IMouseObserver::onMouseMoved, where, buttons, result)) {
        CPoint p(where);
        result = CViewContainer::onMouseMoved(p, buttons);
    }
    forget();
    return result;
}

CMouseEventResult CFrame::platformOnMouseUp(CPoint& windowPoint, const CButtonState& buttons)
{
    CPoint where = toView(windowPoint);
    remember();
    CPoint p(where);
    // Views see the release before the chain is updated, so the up comes before any exited event
    // it causes.
    CMouseEventResult result = CViewContainer::onMouseUp(p, buttons);
    updateMouseViews(where, buttons);
    forget();
    return result;
}

CMouseEventResult CFrame::platformOnMouseExited(CPoint& windowPoint, const CButtonState& buttons)
{
    remember();
    cancelTooltip();
    // Leaving the window exits every tracked view, innermost first.
    exitMouseViews(0, toView(windowPoint), buttons);
    forget();
    return kMouseEventHandled;
}

bool CFrame::platformOnMouseWheel(const CPoint& windowPoint, const CMouseWheelAxis& axis, const float& distance,
                                  const CButtonState& buttons)
{
    remember();
    bool used = CViewContainer::onWheel(toView(windowPoint), axis, distance, buttons);
    forget();
    return used;
}

CViewContainer* CFrame::dropContainerAt(const CPoint& where, CPoint& local) const
{
    // The innermost container under the point that takes drops.
    CViewContainer* found = getDropTarget() ? const_cast<CFrame*>(this) : nullptr;
    local = where;
    const CViewContainer* container = this;
    CPoint p(where);
    while (container) {
        CView* v = container->getViewAt(p);
        auto* c = dynamic_cast<CViewContainer*>(v);
        if (!c)
            break;
        if (c->getDropTarget()) {
            found = c;
            local = p;
        }
        p.offset(-c->getViewSize().left, -c->getViewSize().top);
        container = c;
    }
    return found;
}

DragOperation CFrame::dragTo(DragEventData& data)
{
    CPoint local;
    CViewContainer* target = dropContainerAt(toView(data.pos), local);
    DragEventData d(data);
    // On a change of container the old one gets a leave and the new one an enter; an unchanged
    // container gets a move. No container answers None.
    if (target != dragContainer) {
        if (dragContainer) {
            DragEventData leave(data);
            leave.pos = local;
            dragContainer->getDropTarget()->onDragLeave(leave);
        }
        dragContainer = target;
        if (!target)
            return DragOperation::None;
        d.pos = local;
        return target->getDropTarget()->onDragEnter(d);
    }
    if (!target)
        return DragOperation::None;
    d.pos = local;
    return target->getDropTarget()->onDragMove(d);
}

DragOperation CFrame::platformOnDragEnter(DragEventData data)
{
    return dragTo(data);
}

DragOperation CFrame::platformOnDragMove(DragEventData data)
{
    return dragTo(data);
}

void CFrame::platformOnDragLeave(DragEventData data)
{
    if (dragContainer) {
        // The member is cleared before onDragLeave runs, so anything that handler leads back to
        // finds no drag container.
        CViewContainer* c = dragContainer;
        dragContainer = nullptr;
        c->getDropTarget()->onDragLeave(data);
    }
}

bool CFrame::platformOnDrop(DragEventData data)
{
    CPoint local;
    CViewContainer* target = dropContainerAt(toView(data.pos), local);
    // The hover container is cleared before the drop, as the drag ends here whatever the target
    // answers.
    dragContainer = nullptr;
    if (!target)
        return false;
    data.pos = local;
    return target->getDropTarget()->onDrop(data);
}

void CFrame::platformScaleFactorChanged(double newScaleFactor)
{
    // Non-positive and NaN scales are refused; an unchanged scale needs no resize.
    if (!(newScaleFactor > 0) || newScaleFactor == screenScale)
        return;
    screenScale = newScaleFactor;
    if (platformFrame)
        platformFrame->setSize(windowSize());
    invalid();
}

} // namespace VSTGUI
