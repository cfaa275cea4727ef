/*
 * Places the plug-in's editor inside the host's window. open and close go through the editor, and
 * the view's frame follows the editor's. The view's timer drives the editor's refresh and the
 * frame's idle call. Where isRenoise or isAbleton holds for the host's name, getSize answers from
 * the hidden view-size setting and onSize turns the host's width into a zoom. Every other host
 * gets the base editor's sizing.
 */
#include "BrakmorEditorView.h"

#include "BrakmorController.h"
#include "CFrame.h"
#include "ControllerLink.h"
#include "HiddenParams.h"
#include "StringHelpers.h"
#include "Vst3ControllerLink.h"

#include <cstring>

namespace Steinberg::Vst {

// The editor talks to the controller through a Vst3ControllerLink built over the owner.
BrakmorEditorView::BrakmorEditorView(BrakmorController* owner, ViewRect* size)
    : VSTGUIEditor(owner, size), editor(std::make_unique<Vst3ControllerLink>(owner))
{
    // The size setting reaches the host as a request; the host answers through onSize.
    editor.setViewResizeRequest([this](int32_t width, int32_t) {
        // Without a plug frame the request is dropped. The height is ignored, and the zoom is the
        // width over kWidth: twice kWidth gives 2.0.
        if (getPlugFrame())
            requestZoom(double(width) / BrakmorEditor::kWidth);
    });
}

BrakmorEditorView::~BrakmorEditorView()
{
    // Closing here releases the editor's frame before the members are destroyed.
    close();
}

bool BrakmorEditorView::open(void* parent, const VSTGUI::PlatformType& type)
{
    // A second open while one is open is refused.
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
    // Only the view's own timer tick is handled here; every other message goes to the base class.
    if (sender == getTimer() && message && std::strcmp(message, VSTGUI::CVSTGUITimer::kMsgTimer) == 0) {
        editor.onRefreshTimer();
        if (VSTGUI::CFrame* f = editor.getFrame())
            f->idle();
        return VSTGUI::kMessageNotified;
    }
    return VSTGUIEditor::notify(sender, message);
}

double BrakmorEditorView::zoomForWidth(int32 width) const
{
    // Tries the four view sizes 0 to 3; a width that matches one of them returns its exact zoom
    // instead of a rounded one.
    for (int32_t k = 0; k <= 3; ++k) {
        int32_t w = 0;
        int32_t h = 0;
        BrakmorEditor::viewSizeFor(k, w, h);
        const double z = double(w) / BrakmorEditor::kWidth;
        if (windowRectFor(z).getWidth() == width)
            return z;
    }
    return VSTGUIEditor::zoomForWidth(width);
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
        // The setting, from 0 to 1, is scaled by 3 and truncated: 0.5 gives 1, 1.0 gives 3 and 0.3
        // gives 0.
        const int32_t k = int32_t(link->getHiddenParam(kViewSize) * 3);
        // Only 1, 2 and 3 pick another size here; anything else is 100 %.
        BrakmorEditor::viewSizeFor(k >= 1 && k <= 3 ? k : 0, width, height);
        const ViewRect r = windowRectFor(double(width) / BrakmorEditor::kWidth);
        size->right = size->left + r.getWidth();
        size->bottom = size->top + r.getHeight();
        return kResultOk;
    }
    *size = rect;
    return kResultOk;
}

tresult BrakmorEditorView::onSize(ViewRect* newSize)
{
    if (!getFrame()) {
        // Before a frame exists, the size is kept for later unless it is the host's answer to the
        // view's own request.
        if (newSize && !answeringRequest())
            rect = *newSize;
        return kResultOk;
    }
    if (!newSize)
        return kResultFalse;
    if (hostSizesFromSetting()) {
        // The host sized its window from the setting: the frame follows with the zoom.
        if (newSize->getWidth() > 0)
            applyZoom(zoomForWidth(newSize->getWidth()));
        return kResultOk;
    }
    return VSTGUIEditor::onSize(newSize);
}

} // namespace Steinberg::Vst
