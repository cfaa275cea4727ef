/*
 * Keeps an ordered child list, where the last child is drawn on top and is hit first. It routes
 * drawing, invalidation and mouse events to the children, offsetting points and rectangles by its
 * own rectangle's top-left. A press that a child handles makes that child mouseDownView, and
 * holdButtons records the press's buttons. Moves and the matching release go to that child until
 * endHold, onMouseCancel, a move answer that drops the hold, or the child's removal. Each mouse
 * call into a child is bracketed by remember/forget and walks a copy of the list, because a
 * handler may remove or release views.
 */
#include "CViewContainer.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"

#include <algorithm>

namespace VSTGUI {

CViewContainer::CViewContainer(const CRect& r) : CView(r) {}

CViewContainer::~CViewContainer()
{
    removeAll(true);
}

bool CViewContainer::addView(CView* view)
{
    return addView(view, nullptr);
}

bool CViewContainer::addView(CView* view, CView* before)
{
    // Rejects null, the container itself, any view that already has a parent, and a duplicate.
    if (!view || view == this || view->parentView || isChild(view))
        return false;
    // When before is null or not a child, find returns end and the view is appended.
    auto pos = std::find(children.begin(), children.end(), before);
    children.insert(pos, view);
    view->parentView = this;
    // A detached container only records the child; its own attached call attaches the children
    // later.
    if (isAttached()) {
        view->attached(this);
        view->invalid();
    }
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end())
        return false;
    if (mouseDownView == view) {
        // No release will reach it once it is gone; it ends its hold while still in the tree.
        mouseDownView = nullptr;
        holdButtons = 0;
        // The extra reference keeps the view alive while it cancels, even if the cancel handler
        // removes and releases it.
        view->remember();
        view->onMouseCancel();
        // The cancel handler may have removed the view itself, and then the removal is already
        // done and must not release it a second time.
        const bool stillHere = isChild(view);
        view->forget();
        if (!stillHere)
            return true;
    }
    if (view->isAttached()) {
        // Invalidated while still attached, so the area it covered gets repainted.
        view->invalid();
        view->removed(this);
    }
    view->parentView = nullptr;
    // Searched again because onMouseCancel may have changed the list, so the earlier iterator may
    // no longer be valid.
    children.erase(std::find(children.begin(), children.end(), view));
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    // Each removal shrinks the list from the back until it is empty; the destructor relies on this
    // to release every child.
    while (!children.empty())
        removeView(children.back(), withForget);
    return true;
}

bool CViewContainer::isChild(CView* view) const
{
    return std::find(children.begin(), children.end(), view) != children.end();
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    if (color == backgroundColor)
        return;
    backgroundColor = color;
    setDirty(true);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    const CRect& r = getViewSize();
    CRect local(updateRect);
    // e.g. a container at (100,50,300,250) with update (120,60,400,100) gives local
    // (20,10,300,50), bounded to (0,0,200,200) as (20,10,200,50).
    local.offset(-r.left, -r.top);
    local.bound(CRect(0, 0, r.getWidth(), r.getHeight()));
    if (!local.isEmpty()) {
        context->saveGlobalState();
        {
            // The translation lasts for this block, so the background and the children draw in the
            // container's own coordinates.
            CDrawContext::Transform offset(*context, CGraphicsTransform().translate(r.left, r.top));
            // The background leaves the state as it found it for the children.
            context->saveGlobalState();
            drawBackgroundRect(context, local);
            context->restoreGlobalState();
            drawChildren(context, local);
        }
        context->restoreGlobalState();
    }
    setDirty(false);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    CRect all(0, 0, getWidth(), getHeight());
    // A bitmap always covers the whole container; a colour fills only the update area, and a
    // transparent container or a colour with zero alpha draws nothing.
    if (CBitmap* bitmap = getBackground()) {
        bitmap->draw(context, all);
    } else if (!getTransparency() && backgroundColor.alpha != 0) {
        CRect area(updateRect);
        area.bound(all);
        context->setFillColor(backgroundColor);
        context->drawRect(area, kDrawFilled);
    }
}

void CViewContainer::drawChildren(CDrawContext* context, const CRect& updateRect)
{
    // A copy, so that a view that changes the tree while drawing cannot pull the list away.
    std::vector<CView*> list(children);
    for (CView* child : list) {
        if (!child->isVisible())
            continue;
        CRect area(child->getViewSize());
        // The clip is the child's rectangle cut to the update area, and children outside it are
        // skipped.
        area.bound(updateRect);
        if (area.isEmpty())
            continue;
        context->saveGlobalState();
        context->setClipRect(area);
        context->setGlobalAlpha(child->getAlphaValue());
        child->drawRect(context, area);
        context->restoreGlobalState();
    }
}

void CViewContainer::invalid()
{
    // The whole area is requested in the container's own coordinates, and invalidRect translates
    // it to the parent's.
    setDirty(false);
    invalidRect(CRect(0, 0, getWidth(), getHeight()));
}

void CViewContainer::invalidRect(const CRect& rect)
{
    if (!isAttached() || !isVisible() || !getParentView())
        return;
    CRect r(rect);
    // e.g. with the container at left 100, top 50, the rectangle (0,0,20,20) becomes
    // (100,50,120,70), is cut to the container, then goes to the parent.
    r.offset(getViewSize().left, getViewSize().top);
    r.bound(getViewSize());
    if (!r.isEmpty())
        getParentView()->invalidRect(r);
}

CView* CViewContainer::getViewAt(const CPoint& where) const
{
    // Walks from the back, so the last-added matching child wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* v = *it;
        if (v->isVisible() && v->getMouseEnabled() && v->hitTest(where))
            return v;
    }
    return nullptr;
}

bool CViewContainer::belongsToHold(const CButtonState& buttons) const
{
    // A press or release of another button while one is held is part of that hold. A button
    // state without buttons cannot be told apart, so it is taken as the hold's own.
    const int32_t pressed = buttons.getButtonState();
    // e.g. a hold begun with the left button swallows a press of the right button (no shared
    // bits), while a left press does not belong to the hold and ends it.
    return mouseDownView && holdButtons != 0 && pressed != 0 && (pressed & holdButtons) == 0;
}

CMouseEventResult CViewContainer::endHold(CPoint& where, const CButtonState& buttons)
{
    CView* v = mouseDownView;
    // The hold is cleared before onMouseUp runs, so events raised from inside the handler see no
    // hold.
    mouseDownView = nullptr;
    holdButtons = 0;
    CPoint p(where);
    // where is in the parent's coordinates; the child gets it in the container's own.
    p.offset(-getViewSize().left, -getViewSize().top);
    v->remember();
    CMouseEventResult result = v->onMouseUp(p, buttons);
    v->forget();
    return result;
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (mouseDownView) {
        // The holding view ignores other buttons; the hold keeps the mouse.
        if (belongsToHold(buttons))
            return kMouseEventHandled;
        // Its own button again: the release went astray, so the hold ends here, as at a release.
        endHold(where, CButtonState((buttons & ~CButtonState::kButtonMask) | holdButtons));
    }
    CPoint local(where);
    local.offset(-getViewSize().left, -getViewSize().top);
    std::vector<CView*> list(children);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        CView* v = *it;
        // isChild is checked again because an earlier child's handler may have removed this one.
        if (!isChild(v) || !v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons))
            continue;
        CPoint p(local);
        v->remember();
        CMouseEventResult result = v->onMouseDown(p, buttons);
        // Only a handled press by a child still in the list starts a hold.
        if (result == kMouseEventHandled && isChild(v)) {
            mouseDownView = v;
            holdButtons = buttons.getButtonState();
        }
        v->forget();
        // Not-handled and not-implemented pass the press to the next child below; any other answer
        // stops the search.
        if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented)
            return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // Without a hold, a release reaches no child.
    if (!mouseDownView)
        return kMouseEventNotHandled;
    // Only the release of the button that began the hold ends it.
    if (belongsToHold(buttons))
        return kMouseEventHandled;
    return endHold(where, buttons);
}

CMouseEventResult CViewContainer::onMouseCancel()
{
    CView* v = mouseDownView;
    if (!v)
        return kMouseEventNotHandled;
    mouseDownView = nullptr;
    holdButtons = 0;
    v->remember();
    CMouseEventResult result = v->onMouseCancel();
    v->forget();
    return result;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CPoint local(where);
    local.offset(-getViewSize().left, -getViewSize().top);
    if (CView* v = mouseDownView) {
        CPoint p(local);
        // The holding view sees its drag as if no other button were down.
        const CButtonState held(holdButtons ? buttons & ~(CButtonState::kButtonMask & ~holdButtons) : int32_t(buttons));
        v->remember();
        CMouseEventResult result = v->onMouseMoved(p, held);
        // The holder drops the hold with this answer, but only if the hold still belongs to it
        // after the call.
        if (result == kMouseMoveEventHandledButDontNeedMoreEvents && mouseDownView == v) {
            mouseDownView = nullptr;
            holdButtons = 0;
        }
        v->forget();
        return result;
    }
    // No press in progress: the views under the pointer, topmost first.
    std::vector<CView*> list(children);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        CView* v = *it;
        if (!isChild(v) || !v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons))
            continue;
        CPoint p(local);
        v->remember();
        CMouseEventResult result = v->onMouseMoved(p, buttons);
        v->forget();
        if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented)
            return result;
    }
    return kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons)
{
    CPoint local(where);
    local.offset(-getViewSize().left, -getViewSize().top);
    std::vector<CView*> list(children);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        CView* v = *it;
        if (!isChild(v) || !v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons))
            continue;
        v->remember();
        bool used = v->onWheel(local, axis, distance, buttons);
        v->forget();
        if (used)
            return true;
    }
    return false;
}

bool CViewContainer::attached(CView* parent)
{
    if (!CView::attached(parent))
        return false;
    // Children are attached after the container's own flag is set, so their dirty reports can
    // reach the frame through it.
    for (CView* child : children)
        child->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    if (!isAttached())
        return false;
    // On detach the hold is dropped without sending a cancel.
    mouseDownView = nullptr;
    for (CView* child : children)
        child->removed(this);
    // Children are removed while the container is still attached, then the container itself.
    return CView::removed(parent);
}

} // namespace VSTGUI
