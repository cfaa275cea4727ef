#include "VSTGUIEditor.h"

#include "CFrame.h"
#include "EditController.h"
#include "HostRunLoop.h"
#include "ModuleRunLoop.h"

#include <cstdio>
#include <cstring>

namespace Steinberg::Vst {

VSTGUIEditor::VSTGUIEditor(EditController* c, ViewRect* size) : controller(c)
{
    if (size)
        rect = *size;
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
    ModuleRunLoop::instance().withdraw(this);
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

bool VSTGUIEditor::requestResize(int32 width, int32 height)
{
    if (width <= 0 || height <= 0)
        return false;
    ViewRect r;
    r.right = width;
    r.bottom = height;
    if (plugFrame)
        return plugFrame->resizeView(this, &r) == kResultOk;
    return onSize(&r) == kResultOk;
}

bool VSTGUIEditor::setZoomFactor(double zoom)
{
    VSTGUI::CFrame* f = getFrame();
    if (!f || !f->setZoom(zoom))
        return false;
    const VSTGUI::CRect size = f->getViewSize();
    return requestResize(static_cast<int32>(size.getWidth() * scaleFactor + 0.5),
                         static_cast<int32>(size.getHeight() * scaleFactor + 0.5));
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
        ModuleRunLoop::instance().offer(this, plugFrame);
    if (!ModuleRunLoop::instance().get()) {
        std::fprintf(stderr, "Brakmor: the host offers no run loop; the editor cannot open\n");
        return kResultFalse;
    }
    HostRunLoop::modulePlatform();
    if (!open(parent, VSTGUI::PlatformType::kX11EmbedWindowID))
        return kResultFalse;
    attachedFlag = true;
    if (VSTGUI::CFrame* f = getFrame()) {
        const VSTGUI::CRect size = f->getViewSize();
        rect = ViewRect{0, 0, static_cast<int32>(size.getWidth() * scaleFactor),
                        static_cast<int32>(size.getHeight() * scaleFactor)};
        requestResize(rect.getWidth(), rect.getHeight());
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
    ModuleRunLoop::instance().withdraw(this);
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
    rect = *newSize;
    // The host speaks in window pixels, the frame in pixels before the content scale.
    if (VSTGUI::CFrame* f = getFrame()) {
        const VSTGUI::CRect current = f->getViewSize();
        const double w = rect.getWidth() / double(scaleFactor);
        const double h = rect.getHeight() / double(scaleFactor);
        if (current.getWidth() != w || current.getHeight() != h)
            f->setViewSize(VSTGUI::CRect(0, 0, w, h));
    }
    return kResultOk;
}

tresult VSTGUIEditor::setFrame(IPlugFrame* hostFrame)
{
    // The old frame's run loop is given up while that frame still lives.
    ModuleRunLoop::instance().withdraw(this);
    if (hostFrame)
        hostFrame->addRef();
    if (plugFrame)
        plugFrame->release();
    plugFrame = hostFrame;
    // The host's run loop comes with its frame and serves only while the frame is set.
    if (hostFrame)
        ModuleRunLoop::instance().offer(this, hostFrame);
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
        const VSTGUI::CRect size = f->getViewSize();
        requestResize(static_cast<int32>(size.getWidth() * factor), static_cast<int32>(size.getHeight() * factor));
    }
    return kResultTrue;
}

} // namespace Steinberg::Vst
