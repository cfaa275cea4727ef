/*
 * Embeds a VST3 controller's editor view in the X11 window that a VST 2 host passes to open,
 * making the view only when needed and dropping it on each close. ensureView creates and checks
 * the view, open gives it the Frame and attaches it, and close removes and releases it. Sizes flow
 * both ways through rect: readSize copies the view's size after creation and after attaching, and
 * resize, reached through Frame::resizeView, asks the host to size its window before passing the
 * size to the view.
 */
#include "Vst2PlugViewEditor.h"

#include "FObject.h"
#include "Vst2RunLoop.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Steinberg::Vst {

// What the view sees of the host: resize requests become the host's window size, and the
// run loop is the one the host's idle calls tick.
class Vst2PlugViewEditor::Frame : public FObject, public IPlugFrame {
public:
    explicit Frame(Vst2PlugViewEditor& e) : editor(e) {}

    tresult resizeView(IPlugView* v, ViewRect* newSize) override
    {
        // Only the view this editor holds is accepted; a request naming any other view is refused
        // by resize and reported as kResultFalse.
        return editor.resize(v, newSize) ? kResultOk : kResultFalse;
    }

    tresult queryInterface(const TUID _iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        // IRunLoop is answered by the module-wide singleton rather than by this frame, so the
        // views of every instance share the loop that the host's idle calls tick.
        if (iidEqual(_iid, Linux::IRunLoop::iid))
            return Vst2RunLoop::instance().queryInterface(_iid, obj);
        if (answerInterface<IPlugFrame>(this, _iid, obj))
            return kResultOk;
        return FObject::queryInterface(_iid, obj);
    }
    REFCOUNT_METHODS(FObject)

private:
    Vst2PlugViewEditor& editor;
};

Vst2PlugViewEditor::Vst2PlugViewEditor(AudioEffectX* owner, IEditController* c)
    : AEffEditor(owner), host(owner), controller(c)
{
    frame = new Frame(*this);
}

Vst2PlugViewEditor::~Vst2PlugViewEditor()
{
    // close comes first because it calls removed on the view still held; after releaseView there
    // would be no view left to remove.
    close();
    releaseView();
    frame->release();
}

bool Vst2PlugViewEditor::ensureView()
{
    if (view)
        return true;
    if (!controller)
        return false;
    view = controller->createView(ViewType::kEditor);
    if (!view)
        return false;
    // A view that cannot embed in an X11 window is released at once, so ensureView never leaves an
    // unusable view held.
    if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
        releaseView();
        return false;
    }
    readSize();
    return true;
}

void Vst2PlugViewEditor::releaseView()
{
    if (!view)
        return;
    // The frame is cleared before the release, so the released view keeps no pointer to this
    // editor's Frame.
    view->setFrame(nullptr);
    view->release();
    view = nullptr;
}

void Vst2PlugViewEditor::readSize()
{
    ViewRect r;
    if (view && view->getSize(&r) == kResultOk)
        takeSize(r);
}

void Vst2PlugViewEditor::takeSize(const ViewRect& r)
{
    // Each dimension is clamped to the 16-bit range of ERect: a width of 40000 becomes 32767 and a
    // negative height becomes 0.
    auto clip = [](int32 v) { return static_cast<int16_t>(std::clamp<int32>(v, 0, INT16_MAX)); };
    rect.left = 0;
    rect.top = 0;
    rect.right = clip(r.getWidth());
    rect.bottom = clip(r.getHeight());
}

bool Vst2PlugViewEditor::getRect(ERect** out)
{
    if (!out)
        return false;
    // When no view can be made, the last size read is still reported; only a rect that never got a
    // width yields null and false.
    if (!ensureView() && rect.right == 0) {
        *out = nullptr;
        return false;
    }
    *out = &rect;
    return true;
}

bool Vst2PlugViewEditor::open(void* parent)
{
    if (attached || !parent || !ensureView())
        return false;
    view->setFrame(frame);
    // A failed attach releases the view, so the next open starts from a fresh one.
    if (view->attached(parent, kPlatformTypeX11EmbedWindowID) != kResultTrue) {
        releaseView();
        return false;
    }
    attached = true;
    systemWindow = parent;
    readSize();
    return true;
}

void Vst2PlugViewEditor::close()
{
    if (!attached)
        return;
    attached = false;
    systemWindow = nullptr;
    view->removed();
    // The next open gets a fresh view, as a VST3 host's would.
    releaseView();
}

bool Vst2PlugViewEditor::resize(IPlugView* v, ViewRect* newSize)
{
    // Empty or negative sizes are refused before the host is asked to resize its window.
    if (!v || v != view || !newSize || newSize->getWidth() <= 0 || newSize->getHeight() <= 0)
        return false;
    // A host that cannot size its window still gets the view in the new size; the window
    // may then clip it.
    host->sizeWindow(newSize->getWidth(), newSize->getHeight());
    if (view->onSize(newSize) != kResultOk)
        return false;
    takeSize(*newSize);
    return true;
}

} // namespace Steinberg::Vst
