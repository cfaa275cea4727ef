#include "EditorDropRelay.h"

#include "BrakmorEditor.h"
#include "CFrame.h"
#include "StandaloneEditor.h"
#include "StringHelpers.h"
#include "WindowNote.h"

#include <cstdio>
#include <cstring>

using namespace VSTGUI;

namespace {

// A long file name would run past the window's edge.
constexpr size_t kNameBytes = 80;

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > kNameBytes)
        name = cutUtf8(name, kNameBytes) + "...";
    return name;
}

std::vector<std::string> droppedPaths(const IDataPackage* drop)
{
    std::vector<std::string> paths;
    for (uint32_t i = 0; drop && i < drop->getCount(); ++i) {
        const void* buffer = nullptr;
        IDataPackage::Type type = IDataPackage::kError;
        const uint32_t size = drop->getData(i, buffer, type);
        if (type == IDataPackage::kFilePath && buffer && size > 0)
            paths.emplace_back(static_cast<const char*>(buffer), ::strnlen(static_cast<const char*>(buffer), size));
    }
    return paths;
}

} // namespace

// The program's frame draws at 100 % and the editor's window fills it from its top-left
// corner: a point of the one is the same window pixel of the other.

EditorDropRelay::~EditorDropRelay()
{
    // The frame may be gone by now: the note is only let go, not taken off it.
    if (note)
        note->forget();
}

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
    const bool loaded = frame->platformOnDrop(data);
    takeNoteAway();
    if (loaded)
        return true;
    const std::vector<std::string> lines = refusalLines(data.drag);
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    note = new WindowNote(lines, BrakmorEditor::kWidth, BrakmorEditor::kHeight);
    note->remember();
    frame->addView(note);
    return false;
}

std::vector<std::string> EditorDropRelay::refusalLines(const IDataPackage* drop)
{
    const std::vector<std::string> paths = droppedPaths(drop);
    std::string what;
    if (paths.empty())
        what = "Nothing was loaded: what was dropped is no file.";
    else if (paths.size() == 1)
        what = "\"" + fileNameOf(paths[0]) + "\" was not loaded: Brakmor could not read it.";
    else
        what = "None of the " + std::to_string(paths.size()) +
               " dropped files was loaded: Brakmor could not read them.";
    return {what, "Brakmor loads patterns (.303, .pat, .phptr), banks (.b303, .fxb) and NKS presets (.nksf)."};
}

const WindowNote* EditorDropRelay::getNote() const
{
    return note && note->isVisible() ? note : nullptr;
}

void EditorDropRelay::takeNoteAway()
{
    if (!note)
        return;
    if (CFrame* frame = editorFrame(); frame && frame->isChild(note))
        frame->removeView(note);
    note->forget();
    note = nullptr;
}
