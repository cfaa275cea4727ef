#include "EditorDropRelay.h"

#include "BrakmorEditor.h"
#include "CFrame.h"
#include "StandaloneEditor.h"

#include <cstdio>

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
    if (!frame)
        return false;
    BrakmorEditor& view = editor.getEditor();
    if (frame->platformOnDrop(data)) {
        view.takeNoteAway(BrakmorEditor::NoteKind::kDrop);
        return true;
    }
    // Also where no view of the editor took the drop.
    const std::vector<std::string> lines = view.dropRefusalLines(data.drag);
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    view.showNote(BrakmorEditor::NoteKind::kDrop, lines);
    return false;
}

const WindowNote* EditorDropRelay::getNote() const
{
    return editor.isOpen() ? editor.getEditor().getNote() : nullptr;
}
