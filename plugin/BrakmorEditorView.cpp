#include "BrakmorEditorView.h"

#include "BrakmorController.h"
#include "CFrame.h"
#include "ControllerLink.h"
#include "Vst3ControllerLink.h"

#include <cstring>

namespace Steinberg::Vst {

BrakmorEditorView::BrakmorEditorView(BrakmorController* owner, ViewRect* size)
    : VSTGUIEditor(owner, size), editor(std::make_unique<Vst3ControllerLink>(owner))
{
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

} // namespace Steinberg::Vst
