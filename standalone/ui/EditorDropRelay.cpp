#include "EditorDropRelay.h"

#include "CFrame.h"
#include "StandaloneEditor.h"

using namespace VSTGUI;

// The program's frame draws at 100 % and the editor's window fills it from its top-left
// corner: a point of the one is the same window pixel of the other.

CFrame* EditorDropRelay::editorFrame() const
{
    return editor.isOpen() ? editor.getEditor().getFrame() : nullptr;
}

DragOperation EditorDropRelay::onDragEnter(DragEventData data)
{
    CFrame* frame = editorFrame();
    return frame ? frame->platformOnDragEnter(data) : DragOperation::None;
}

DragOperation EditorDropRelay::onDragMove(DragEventData data)
{
    CFrame* frame = editorFrame();
    return frame ? frame->platformOnDragMove(data) : DragOperation::None;
}

void EditorDropRelay::onDragLeave(DragEventData data)
{
    if (CFrame* frame = editorFrame())
        frame->platformOnDragLeave(data);
}

bool EditorDropRelay::onDrop(DragEventData data)
{
    CFrame* frame = editorFrame();
    return frame && frame->platformOnDrop(data);
}
