#pragma once
// The platform side of a frame: a headless image for tests, an X11 window in a host. It works
// in window pixels (the 100 % view times the zoom times the screen's scale factor); the frame
// converts to view pixels before anything reaches a view.
#include "CButtonState.h"
#include "CDropSource.h"
#include "CRect.h"
#include "IDropTarget.h"
#include "VstGuiTypes.h"
#include "VstKeyCode.h"

typedef struct _cairo cairo_t;

namespace VSTGUI {

class CBitmap;

// The frame, as the platform sees it. Points are in window pixels.
class IPlatformFrameCallback {
public:
    virtual ~IPlatformFrameCallback() = default;
    // Paints the area (window pixels) onto cr, whose user space is window pixels.
    virtual void platformDrawRect(cairo_t* cr, const CRect& updateRect) = 0;
    virtual CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) = 0;
    virtual bool platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                      const CButtonState& buttons) = 0;
    // True when a view took the key.
    virtual bool platformOnKeyDown(VstKeyCode& keyCode) = 0;
    virtual bool platformOnKeyUp(VstKeyCode& keyCode) = 0;
    virtual DragOperation platformOnDragEnter(DragEventData data) = 0;
    virtual DragOperation platformOnDragMove(DragEventData data) = 0;
    virtual void platformOnDragLeave(DragEventData data) = 0;
    virtual bool platformOnDrop(DragEventData data) = 0;
    // The platform's idle time (after a timer tick or a batch of events): redraw what is dirty.
    virtual void platformIdle() {}
    // The screen's scale factor changed (a monitor of another density, the host's request).
    virtual void platformScaleFactorChanged(double newScaleFactor) = 0;
};

class IPlatformFrame {
public:
    virtual ~IPlatformFrame() = default;
    // Size of the window in window pixels.
    virtual bool getSize(CRect& size) const = 0;
    virtual bool setSize(const CRect& newSize) = 0;
    // Asks for a repaint of the area (window pixels).
    virtual bool invalidRect(const CRect& rect) = 0;
    virtual double getScaleFactor() const = 0;
    // Drags the data out of the window with the image under the pointer (offset: the image's
    // top left from the pointer). Returns when the drop is done; a platform without drags
    // answers kDragError.
    virtual DragResult doDrag(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap) { return kDragError; }
};

} // namespace VSTGUI
