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
    // Asks the host for a new size (it answers with onSize), or takes it at once without a host frame.
    bool requestResize(int32 width, int32 height);
    // Zooms the frame and asks the host for the window size that goes with it.
    bool setZoomFactor(double zoom);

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
    ViewRect rect;

private:
    tresult key(char16 key, int16 modifiers, bool down);

    EditController* controller;
    IPlugFrame* plugFrame = nullptr; // one reference held
    VSTGUI::CVSTGUITimer* timer = nullptr;
    float scaleFactor = 1.f;
    bool attachedFlag = false;
};

} // namespace Steinberg::Vst
