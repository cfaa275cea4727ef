#pragma once
// A view that holds views. It owns them: the reference the caller made them with passes to
// the container, and removing or destroying the container releases it. Children lie in the
// container's coordinates (its top-left corner is their origin). A press goes to the topmost
// visible, mouse-enabled child under the pointer; the child that handled it holds the mouse:
// it receives the moves and the release of the button that began the hold. Presses and
// releases of other buttons during the hold reach no view, and the holder's moves carry the
// hold's buttons only. A holder taken out of the container is told the hold is cancelled.
#include "CColor.h"
#include "CView.h"

#include <vector>

namespace VSTGUI {

class IDropTarget;

class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;
    CViewContainer* asViewContainer() override { return this; }

    virtual bool addView(CView* view);
    virtual bool addView(CView* view, CView* before);
    // withForget: release the container's reference (the view goes if no one else holds it).
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(CView* view) const;
    uint32_t getNbViews() const { return static_cast<uint32_t>(children.size()); }
    CView* getView(uint32_t index) const { return index < children.size() ? children[index] : nullptr; }

    void setBackgroundColor(const CColor& color);
    const CColor& getBackgroundColor() const { return backgroundColor; }
    void setDropTarget(IDropTarget* target) { dropTarget = target; }
    IDropTarget* getDropTarget() const { return dropTarget; }

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // updateRect in the container's own coordinates (those of its children).
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);
    void invalid() override;
    // rect in the container's own coordinates.
    void invalidRect(const CRect& rect) override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    // The topmost visible, mouse-enabled child whose mouseable area holds the point (in this
    // container's coordinates), or null.
    CView* getViewAt(const CPoint& where) const;
    // The child that received the last handled press and gets the moves and release, or null.
    CView* getMouseDownView() const { return mouseDownView; }
    // A press or release of a button other than the held one, while a child holds the mouse.
    bool belongsToHold(const CButtonState& buttons) const;

protected:
    // Draws the visible children that meet the area (the container's own coordinates), each
    // clipped to its rectangle, with the state saved around it and its alpha applied.
    void drawChildren(CDrawContext* context, const CRect& updateRect);

private:
    // Gives the holding child its release; the hold is over before the child hears of it.
    CMouseEventResult endHold(CPoint& where, const CButtonState& buttons);

    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    int32_t holdButtons = 0; // the buttons of the press that began the hold
    CColor backgroundColor{0, 0, 0, 0};
    IDropTarget* dropTarget = nullptr;
};

} // namespace VSTGUI
