/*
 * Answers the host's editor calls: the rectangle is handed out as a pointer to the member, idles
 * reach the frame if one exists, and gestures become host begin/end edit calls.
 */
#include "AEffGUIEditor.h"

#include "CFrame.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* e) : AEffEditor(e) {}

bool AEffGUIEditor::getRect(ERect** r)
{
    if (!r)
        return false;
    *r = &rect;
    return true;
}

void AEffGUIEditor::idle()
{
    if (frame)
        frame->idle();
}

void AEffGUIEditor::beginEdit(int32_t index)
{
    if (effect)
        effect->callHost(audioMasterBeginEdit, index);
}

void AEffGUIEditor::endEdit(int32_t index)
{
    if (effect)
        effect->callHost(audioMasterEndEdit, index);
}

void AEffGUIEditor::frameSizeChanged(int32_t width, int32_t height)
{
    // Sizes of zero or less are dropped, so the parent window never follows a collapsing frame.
    if (parentResizer && width > 0 && height > 0)
        parentResizer(width, height);
}
