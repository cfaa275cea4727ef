#include "VSTGUIEditor.h"

#include "CFrame.h"
#include "EditController.h"
#include "HostRunLoop.h"
#include "ModuleRunLoop.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Steinberg::Vst {

VSTGUIEditor::VSTGUIEditor(EditController* c, ViewRect* size) : controller(c), runLoops(ModuleRunLoop::instance())
{
    if (size) {
        rect = *size;
        baseSize = ViewRect{0, 0, size->getWidth(), size->getHeight()};
    }
    if (controller)
        controller->addRef();
    // Timers of the plug-in run on the host's run loop, never on a clock of ours.
    HostRunLoop::modulePlatform();
    timer = new VSTGUI::CVSTGUITimer(this, 100);
}

VSTGUIEditor::~VSTGUIEditor()
{
    if (timer) {
        timer->stop();
        timer->forget();
    }
    runLoops.withdraw(this);
    if (plugFrame)
        plugFrame->release();
    if (controller)
        controller->release();
}

tresult VSTGUIEditor::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iidEqual(_iid, FUnknown::iid) || iidEqual(_iid, IPlugView::iid)) {
        addRef();
        *obj = static_cast<IPlugView*>(this);
        return kResultOk;
    }
    if (answerInterface<IPlugViewContentScaleSupport>(this, _iid, obj))
        return kResultOk;
    return FObject::queryInterface(_iid, obj);
}

ViewRect VSTGUIEditor::windowRectFor(double z) const
{
    const double s = z * double(scaleFactor);
    return ViewRect{0, 0, static_cast<int32>(std::round(baseSize.getWidth() * s)),
                    static_cast<int32>(std::round(baseSize.getHeight() * s))};
}

bool VSTGUIEditor::requestZoom(double z)
{
    if (!(z > 0) || !std::isfinite(z) || resizing)
        return false;
    const ViewRect wanted = windowRectFor(z);
    if (wanted.getWidth() <= 0 || wanted.getHeight() <= 0)
        return false;
    pending = wanted;
    pendingZoom = z;
    if (!plugFrame) {
        takeRequest();
        return true;
    }
    // Some hosts ask getSize inside resizeView and pass its answer to onSize: they hear the
    // size asked for.
    const ViewRect before = rect;
    rect = wanted;
    resizing = true;
    pendingTaken = false;
    ViewRect asked = wanted;
    const bool accepted = plugFrame->resizeView(this, &asked) == kResultOk;
    resizing = false;
    if (accepted)
        takeRequest();
    else if (!pendingTaken)
        rect = before;
    return accepted;
}

void VSTGUIEditor::takeRequest()
{
    rect = pending;
    applyZoom(pendingZoom);
    pendingTaken = true;
}

void VSTGUIEditor::applyZoom(double z)
{
    zoom = z;
    if (VSTGUI::CFrame* f = getFrame())
        f->setZoom(z);
}

double VSTGUIEditor::zoomForWidth(int32 width) const
{
    if (width == windowRectFor(zoom).getWidth())
        return zoom;
    return width / (baseSize.getWidth() * double(scaleFactor));
}

void VSTGUIEditor::beginEdit(int32_t index)
{
    if (controller)
        controller->beginEdit(static_cast<ParamID>(index));
}

void VSTGUIEditor::endEdit(int32_t index)
{
    if (controller)
        controller->endEdit(static_cast<ParamID>(index));
}

VSTGUI::CMessageResult VSTGUIEditor::notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message)
{
    // The frame redraws its dirty views once the tick is over.
    if (sender == timer && message && std::strcmp(message, VSTGUI::CVSTGUITimer::kMsgTimer) == 0)
        return VSTGUI::kMessageNotified;
    return VSTGUI::kMessageUnknown;
}

tresult VSTGUIEditor::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult VSTGUIEditor::attached(void* parent, FIDString type)
{
    if (attachedFlag || !parent || isPlatformTypeSupported(type) != kResultTrue)
        return kResultFalse;
    // Given up at the last removal; the frame is still set, so its run loop serves again.
    if (plugFrame)
        runLoops.offer(this, plugFrame);
    if (!runLoops.get()) {
        std::fprintf(stderr, "Brakmor: the host offers no run loop; the editor cannot open\n");
        return kResultFalse;
    }
    HostRunLoop::modulePlatform();
    if (!open(parent, VSTGUI::PlatformType::kX11EmbedWindowID))
        return kResultFalse;
    attachedFlag = true;
    if (VSTGUI::CFrame* f = getFrame()) {
        if (baseSize.getWidth() <= 0 || baseSize.getHeight() <= 0) {
            const VSTGUI::CRect size = f->getViewSize();
            baseSize = ViewRect{0, 0, static_cast<int32>(std::round(size.getWidth() / f->getZoom())),
                                static_cast<int32>(std::round(size.getHeight() / f->getZoom()))};
        }
        // A new frame starts at the screen's scale; the host's content scale holds for the view.
        f->platformScaleFactorChanged(scaleFactor);
        zoom = f->getZoom();
        requestZoom(zoom);
    }
    timer->start();
    return kResultTrue;
}

tresult VSTGUIEditor::removed()
{
    if (!attachedFlag)
        return kResultFalse;
    attachedFlag = false;
    timer->stop();
    close();
    // Some hosts destroy the frame's run loop with their last window, right after this.
    runLoops.withdraw(this);
    return kResultOk;
}

tresult VSTGUIEditor::key(char16 k, int16 modifiers, bool down)
{
    VSTGUI::CFrame* f = getFrame();
    if (!f || k == 0)
        return kResultFalse;
    VSTGUI::VstKeyCode code;
    code.character = static_cast<int32_t>(k);
    if (modifiers & 1)
        code.modifier |= VSTGUI::MODIFIER_SHIFT;
    if (modifiers & 2)
        code.modifier |= VSTGUI::MODIFIER_ALTERNATE;
    if (modifiers & 8)
        code.modifier |= VSTGUI::MODIFIER_CONTROL;
    const int32_t used = down ? f->onKeyDown(code) : f->onKeyUp(code);
    return used == 1 ? kResultTrue : kResultFalse;
}

tresult VSTGUIEditor::onKeyDown(char16 k, int16, int16 modifiers)
{
    return key(k, modifiers, true);
}

tresult VSTGUIEditor::onKeyUp(char16 k, int16, int16 modifiers)
{
    return key(k, modifiers, false);
}

tresult VSTGUIEditor::getSize(ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    *size = rect;
    return kResultOk;
}

tresult VSTGUIEditor::onSize(ViewRect* newSize)
{
    if (!newSize)
        return kInvalidArgument;
    if (newSize->getWidth() <= 0 || newSize->getHeight() <= 0)
        return kResultFalse;
    // Inside resizeView the request stands, whatever rectangle the host passes.
    if (resizing) {
        if (newSize->getWidth() != pending.getWidth() || newSize->getHeight() != pending.getHeight())
            return kResultFalse;
        takeRequest();
        return kResultOk;
    }
    if (!getFrame()) {
        rect = *newSize;
        return kResultOk;
    }
    // The view is not resizable by hand: a new width is a new zoom.
    if (newSize->getWidth() == rect.getWidth())
        return kResultFalse;
    rect = *newSize;
    applyZoom(zoomForWidth(newSize->getWidth()));
    return kResultOk;
}

tresult VSTGUIEditor::setFrame(IPlugFrame* hostFrame)
{
    // The old frame's run loop is given up while that frame still lives.
    runLoops.withdraw(this);
    if (hostFrame)
        hostFrame->addRef();
    if (plugFrame)
        plugFrame->release();
    plugFrame = hostFrame;
    // The host's run loop comes with its frame and serves only while the frame is set.
    if (hostFrame)
        runLoops.offer(this, hostFrame);
    return kResultOk;
}

tresult VSTGUIEditor::checkSizeConstraint(ViewRect* r)
{
    if (!r)
        return kInvalidArgument;
    // The view is not resizable by hand: only its own size fits.
    r->right = r->left + rect.getWidth();
    r->bottom = r->top + rect.getHeight();
    return kResultTrue;
}

tresult VSTGUIEditor::setContentScaleFactor(ScaleFactor factor)
{
    if (!(factor > 0.f) || factor > 8.f)
        return kResultFalse;
    scaleFactor = factor;
    if (VSTGUI::CFrame* f = getFrame()) {
        f->platformScaleFactorChanged(factor);
        requestZoom(zoom);
    } else if (baseSize.getWidth() > 0 && baseSize.getHeight() > 0) {
        rect = windowRectFor(zoom);
    }
    return kResultTrue;
}

} // namespace Steinberg::Vst
