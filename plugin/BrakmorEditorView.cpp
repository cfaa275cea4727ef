#include "BrakmorEditorView.h"

#include "BrakmorController.h"
#include "CFrame.h"
#include "ControllerLink.h"
#include "HiddenParams.h"
#include "StringHelpers.h"
#include "Vst3ControllerLink.h"

#include <cstring>

namespace Steinberg::Vst {

BrakmorEditorView::BrakmorEditorView(BrakmorController* owner, ViewRect* size)
    : VSTGUIEditor(owner, size), editor(std::make_unique<Vst3ControllerLink>(owner))
{
    // The size setting reaches the host as a request; the host answers through onSize.
    editor.viewResizeRequest = [this](int32_t width, int32_t height) {
        if (IPlugFrame* hostFrame = getPlugFrame()) {
            ViewRect r(0, 0, windowPixels(width), windowPixels(height));
            hostFrame->resizeView(this, &r);
        }
    };
}

BrakmorEditorView::~BrakmorEditorView()
{
    close();
}

bool BrakmorEditorView::open(void* parent, const VSTGUI::PlatformType& type)
{
    if (editor.isOpen())
        return false;
    if (!editor.open(parent, type, this))
        return false;
    frame = editor.getFrame();
    return true;
}

void BrakmorEditorView::close()
{
    editor.close();
    frame = nullptr;
}

void BrakmorEditorView::beginEdit(int32_t index)
{
    if (ControllerLink* link = editor.getControllerLink())
        link->beginEdit(index);
}

void BrakmorEditorView::endEdit(int32_t index)
{
    if (ControllerLink* link = editor.getControllerLink())
        link->endEdit(index);
}

VSTGUI::CMessageResult BrakmorEditorView::notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message)
{
    if (sender == getTimer() && message && std::strcmp(message, VSTGUI::CVSTGUITimer::kMsgTimer) == 0) {
        editor.onRefreshTimer();
        if (VSTGUI::CFrame* f = editor.getFrame())
            f->idle();
        return VSTGUI::kMessageNotified;
    }
    return VSTGUIEditor::notify(sender, message);
}

int32_t BrakmorEditorView::windowPixels(int32_t viewPixels) const
{
    return int32_t(viewPixels * double(getContentScaleFactor()) + 0.5);
}

bool BrakmorEditorView::hostSizesFromSetting()
{
    ControllerLink* link = editor.getControllerLink();
    const std::string host = link ? link->getHostName() : std::string();
    return isRenoise(host) || isAbleton(host);
}

tresult BrakmorEditorView::getSize(ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    if (hostSizesFromSetting()) {
        ControllerLink* link = editor.getControllerLink();
        int32_t width = 0;
        int32_t height = 0;
        const int32_t k = int32_t(link->getHiddenParam(kViewSize) * 3);
        // Only 1, 2 and 3 pick another size here; anything else is 100 %.
        BrakmorEditor::viewSizeFor(k >= 1 && k <= 3 ? k : 0, width, height);
        size->right = size->left + windowPixels(width);
        size->bottom = size->top + windowPixels(height);
        return kResultOk;
    }
    *size = rect;
    return kResultOk;
}

tresult BrakmorEditorView::onSize(ViewRect* newSize)
{
    const bool fromSetting = hostSizesFromSetting();
    VSTGUI::CFrame* f = editor.getFrame();
    if (!f) {
        if (newSize)
            rect = *newSize;
        return kResultOk;
    }
    if (!newSize)
        return kResultFalse;
    // The host speaks in window pixels, which carry the content scale on top of the zoom.
    const double zoom = double(newSize->getWidth()) / (BrakmorEditor::kWidth * double(getContentScaleFactor()));
    if (fromSetting) {
        if (zoom > 0 && zoom != f->getZoom())
            f->setZoom(zoom);
        return kResultOk;
    }
    if (newSize->getWidth() == rect.getWidth() || !(zoom > 0))
        return kResultFalse;
    f->setZoom(zoom);
    rect = *newSize;
    return kResultOk;
}

} // namespace Steinberg::Vst
