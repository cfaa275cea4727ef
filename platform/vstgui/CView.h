#pragma once
// The base of every view: a rectangle in its parent's coordinates (pixels of the 100 % view),
// a mouseable area, visibility, transparency, an optional backgroundBitmap bitmap, redraw requests
// and the mouse handlers. Points given to the handlers are in the same coordinates as the
// view's rectangle, at every zoom.
#include "CBaseObject.h"
#include "CButtonState.h"
#include "CRect.h"
#include "VstKeyCode.h"

#include <string>

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    CView(const CView& view);
    ~CView() override;

    // Drawing. drawRect is what containers call; it draws the whole view by default.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    // Redraw at the frame's next idle.
    virtual void setDirty(bool state = true);
    bool isDirty() const { return dirty; }
    // Redraw now (the platform repaints the area at its next chance).
    virtual void invalid();
    // rect in the coordinates of the view's rectangle.
    virtual void invalidRect(const CRect& rect);

    // Mouse.
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // The view's hold ends with no release to come (it leaves the window, or the window
    // closes): whatever its press left open ends here.
    virtual CMouseEventResult onMouseCancel();
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons);
    // Keys: 1 when handled, -1 when not.
    virtual int32_t onKeyDown(VstKeyCode& keyCode) { return -1; }
    virtual int32_t onKeyUp(VstKeyCode& keyCode) { return -1; }
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = -1);

    // Geometry.
    const CRect& getViewSize() const { return viewRect; }
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    CCoord getWidth() const { return viewRect.getWidth(); }
    CCoord getHeight() const { return viewRect.getHeight(); }
    const CRect& getMouseableArea() const { return mouseableArea; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    // Between this view's coordinates (those of its rectangle) and the frame's.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;

    // State.
    bool isVisible() const { return visible; }
    virtual void setVisible(bool state);
    bool getTransparency() const { return transparent; }
    virtual void setTransparency(bool state) { transparent = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setMouseEnabled(bool state = true) { mouseEnabled = state; }
    float getAlphaValue() const { return alphaValue; }
    virtual void setAlphaValue(float alpha);
    CBitmap* getBackground() const { return backgroundBitmap; }
    virtual void setBackground(CBitmap* bitmap);
    const std::string& getTooltipText() const { return tooltip; }
    void setTooltipText(UTF8StringPtr text) { tooltip = text ? text : ""; }

    // Place in the tree.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return attachedFlag; }
    CView* getParentView() const { return parentView; }
    virtual CFrame* getFrame() const;

    virtual CView* newCopy() const { return nullptr; }
    // The view as a container, without the cost of a cast on every idle.
    virtual CViewContainer* asViewContainer() { return nullptr; }

private:
    friend class CViewContainer;
    friend class CFrame;
    // The frame's idle walks its views only after one of them was marked dirty.
    void tellFrameOfDirtyView() const;

    CRect viewRect;
    CRect mouseableArea;
    CView* parentView = nullptr;
    CBitmap* backgroundBitmap = nullptr;
    std::string tooltip;
    float alphaValue = 1.f;
    bool dirty = false;
    bool visible = true;
    bool transparent = false;
    bool mouseEnabled = true;
    bool attachedFlag = false;
};

} // namespace VSTGUI
