/*
 * Shows an empty light-grey VSTGUI frame, 910 by 610 at the origin, in the host's parent window. A
 * set frame means the view is open, so open refuses a second one and close clears the pointer.
 */
#include "BlankEditor.h"

#include "CFrame.h"

namespace Steinberg::Vst {

namespace {
ViewRect viewRect()
{
    ViewRect r;
    r.right = 910;
    r.bottom = 610;
    return r;
}
} // namespace

BlankEditor::BlankEditor(EditController* editController) : VSTGUIEditor(editController, nullptr)
{
    rect = viewRect();
}

bool BlankEditor::open(void* parent, const VSTGUI::PlatformType& type)
{
    if (frame)
        return false;
    frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, rect.getWidth(), rect.getHeight()), this);
    frame->setBackgroundColor(VSTGUI::CColor(227, 227, 227, 255));
    frame->enableTooltips(true, 1000);
    if (!frame->open(parent, type)) {
        // forget releases the frame, so a failed open leaves none behind.
        frame->forget();
        frame = nullptr;
        return false;
    }
    return true;
}

void BlankEditor::close()
{
    if (!frame)
        return;
    VSTGUI::CFrame* f = frame;
    frame = nullptr;
    f->close();
}

} // namespace Steinberg::Vst
