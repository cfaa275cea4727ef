#pragma once
// The plug-in's editor view: an IPlugView whose window is a GUI-layer frame inside the host's
// X11 window. Attaching calls open() and starts the 100 ms refresh timer; removal stops it and
// calls close(). Its events and timers run through the host's run loop.
#include "CBaseObject.h"
#include "CVSTGUITimer.h"
#include "FObject.h"
#include "IPlugView.h"
#include "PlatformFactory.h"
#include "VSTGUIEditorInterface.h"

namespace Steinberg {
class ModuleRunLoop;
}

namespace Steinberg::Vst {

class EditController;

class VSTGUIEditor : public FObject,
                     public IPlugView,
                     public IPlugViewContentScaleSupport,
                     public VSTGUI::VSTGUIEditorInterface,
                     public VSTGUI::CBaseObject {
public:
    // The controller is held for the editor's life; size is the view's rectangle (copied).
    VSTGUIEditor(EditController* controller, ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    // Builds the frame in the parent window; true when the view is open.
    virtual bool open(void* parent, const VSTGUI::PlatformType& type = VSTGUI::PlatformType::kDefaultNative) = 0;
    virtual void close() = 0;

    EditController* getController() const { return controller; }
    IPlugFrame* getPlugFrame() const { return plugFrame; }
    const ViewRect& getRect() const { return rect; }
    VSTGUI::CVSTGUITimer* getTimer() const { return timer; }
    // Window pixels per view pixel at 100 %, as the host last set it.
    float getContentScaleFactor() const { return scaleFactor; }
    // The view's zoom: the view's pixels per pixel of its base size.
    double getZoom() const { return zoom; }
    // The host's window for a zoom: the base size times the zoom and the content scale, rounded
    // as the frame rounds its window. Every size the view asks for or answers comes from here.
    ViewRect windowRectFor(double factor) const;
    // Asks the host for the window of a zoom. Once the host accepts, the view has that size and
    // zoom, whatever onSize follows with; without a host frame the view takes them at once.
    bool requestZoom(double factor);

    // VSTGUIEditorInterface: a control's gesture reaches the controller.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    // CBaseObject: the refresh timer's "timer fired".
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;

    // IPlugView
    tresult isPlatformTypeSupported(FIDString type) override;
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;
    tresult onWheel(float distance) override { return kResultFalse; }
    tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;
    tresult getSize(ViewRect* size) override;
    tresult onSize(ViewRect* newSize) override;
    tresult onFocus(TBool state) override { return kResultTrue; }
    tresult setFrame(IPlugFrame* hostFrame) override;
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect* rect) override;

    // IPlugViewContentScaleSupport
    tresult setContentScaleFactor(ScaleFactor factor) override;

    // Reference counting of FUnknown for every face; CBaseObject's remember/forget stay apart.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult queryInterface(const TUID _iid, void** obj) override;

    OBJ_METHODS(VSTGUIEditor, FObject)

protected:
    // The zoom that a window width of the host's stands for.
    virtual double zoomForWidth(int32 width) const;
    // The frame follows a zoom; the view's rectangle is left alone.
    void applyZoom(double factor);
    // True while the host answers a request of ours inside resizeView.
    bool answeringRequest() const { return resizing; }

    ViewRect rect;

private:
    tresult key(char16 key, int16 modifiers, bool down);
    void takeRequest();

    EditController* controller;
    IPlugFrame* plugFrame = nullptr; // one reference held
    ModuleRunLoop& runLoops;         // of the form this view was made for
    VSTGUI::CVSTGUITimer* timer = nullptr;
    float scaleFactor = 1.f;
    bool attachedFlag = false;
    ViewRect baseSize; // the view at zoom 1, in its own pixels
    double zoom = 1.0; // kept while the view is closed
    // The request the host is answering.
    ViewRect pending;
    double pendingZoom = 1.0;
    bool resizing = false;
    bool pendingTaken = false;
};

} // namespace Steinberg::Vst
