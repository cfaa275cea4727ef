#pragma once
// The root of a window's views. Its children lie in pixels of the 100 % view whatever the
// zoom; the frame's own size is the window's (100 % times the zoom). Mouse observers see each
// press and move first, except presses of other buttons while a view holds the mouse; views
// marked dirty are redrawn at the next idle().
#include "CViewContainer.h"
#include "IMouseObserver.h"
#include "IPlatformFrame.h"
#include "PlatformFactory.h"
#include "VSTGUIEditorInterface.h"

#include <memory>
#include <vector>

namespace VSTGUI {

class CVSTGUITimer;

class CFrame : public CViewContainer, public IPlatformFrameCallback {
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* editor);

    // Makes the platform side (a window in parent, or a headless image).
    bool open(void* parent, PlatformType type = PlatformType::kDefaultNative);
    // Removes and releases every view, closes the platform side and releases the frame.
    void close();
    bool isOpen() const { return platformFrame != nullptr; }
    IPlatformFrame* getPlatformFrame() const { return platformFrame.get(); }
    VSTGUIEditorInterface* getEditor() const { return editor; }

    // Zoom of the whole view; 1 is 100 %. Resizes the frame and its window.
    bool setZoom(double zoomFactor);
    double getZoom() const { return zoom; }
    // Device pixels per window pixel of the screen (1 unless the platform says otherwise).
    double getScaleFactor() const;

    void registerMouseObserver(IMouseObserver* observer);
    void unregisterMouseObserver(IMouseObserver* observer);
    void enableTooltips(bool state, uint32_t delayTimeInMs = 1000);
    bool tooltipsEnabled() const { return tooltips; }
    uint32_t getTooltipDelay() const { return tooltipDelay; }
    // The tooltip shown now, or null.
    CView* getTooltipView() const { return tooltipView; }

    // Keys go to the views under the mouse, innermost first, then to the topmost children.
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

    // Redraws the views marked dirty.
    void idle();
    // A view of this frame was marked dirty (CView calls it).
    void noteDirtyView() { dirtyViews = true; }

    // Drags data out of the window (see IPlatformFrame::doDrag); kDragError while closed.
    DragResult doDragAndDrop(IDataPackage* source, const CPoint& offset = CPoint(0, 0), CBitmap* dragBitmap = nullptr);

    // Called by controls; passed on to the editor.
    void beginEdit(int32_t index);
    void endEdit(int32_t index);

    CFrame* getFrame() const override { return const_cast<CFrame*>(this); }
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void invalid() override;
    // rect in pixels of the 100 % view.
    void invalidRect(const CRect& rect) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    // Views are removed: forget any pointers kept for the mouse.
    void onViewRemoved(CView* view);

    // IPlatformFrameCallback
    void platformDrawRect(cairo_t* cr, const CRect& updateRect) override;
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                              const CButtonState& buttons) override;
    bool platformOnKeyDown(VstKeyCode& keyCode) override;
    bool platformOnKeyUp(VstKeyCode& keyCode) override;
    DragOperation platformOnDragEnter(DragEventData data) override;
    DragOperation platformOnDragMove(DragEventData data) override;
    void platformOnDragLeave(DragEventData data) override;
    bool platformOnDrop(DragEventData data) override;
    void platformScaleFactorChanged(double newScaleFactor) override;
    void platformIdle() override { idle(); }

protected:
    ~CFrame() override;

private:
    double deviceScale() const { return zoom * getScaleFactor(); }
    CPoint toView(const CPoint& windowPoint) const;
    CRect windowSize() const;
    void updateMouseViews(const CPoint& where, const CButtonState& buttons);
    void exitMouseViews(size_t keep, const CPoint& where, const CButtonState& buttons);
    using ObserverMouseEvent = CMouseEventResult (IMouseObserver::*)(CFrame*, const CPoint&, const CButtonState&);
    void tellObservers(void (IMouseObserver::*event)(CView*, CFrame*), CView* view);
    // True when an observer consumed the event (its answer in result): the views then do not see it.
    bool observerTakes(ObserverMouseEvent event, const CPoint& where, const CButtonState& buttons,
                       CMouseEventResult& result);
    void idleView(CView* view);
    CViewContainer* dropContainerAt(const CPoint& where, CPoint& local) const;
    DragOperation dragTo(DragEventData& data);
    int32_t dispatchKey(VstKeyCode& keyCode, bool down);
    void restartTooltipTimer();
    void showTooltip();
    void hideTooltip();
    void cancelTooltip();

    VSTGUIEditorInterface* editor;
    std::unique_ptr<IPlatformFrame> platformFrame;
    CRect originalSize;
    double zoom = 1.0;
    double screenScale = 1.0;
    std::vector<IMouseObserver*> mouseObservers;
    std::vector<CView*> mouseViews; // outermost first; each holds a reference
    CViewContainer* dragContainer = nullptr;
    bool tooltips = false;
    uint32_t tooltipDelay = 1000;
    CVSTGUITimer* tooltipTimer = nullptr;
    CView* tooltipView = nullptr; // a child of the frame while shown
    CPoint lastMousePoint;
    bool dirtyViews = true;
};

} // namespace VSTGUI
