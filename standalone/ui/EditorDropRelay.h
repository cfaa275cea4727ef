#pragma once
// Drops on the program's own window, passed to the editor inside it. File managers deliver a
// drop to the outermost window that advertises XDND, which is the program's window and not
// the editor's: without this, every file dropped from one would be refused. A drop that
// loads nothing leaves a note in the window saying so, as the user cannot tell otherwise.
#include "IDropTarget.h"

#include <string>
#include <vector>

namespace VSTGUI {
class CFrame;
}
class StandaloneEditor;
class WindowNote;

class EditorDropRelay : public VSTGUI::IDropTarget {
public:
    explicit EditorDropRelay(StandaloneEditor& e) : editor(e) {}
    ~EditorDropRelay() override;
    EditorDropRelay(const EditorDropRelay&) = delete;
    EditorDropRelay& operator=(const EditorDropRelay&) = delete;

    VSTGUI::DragOperation onDragEnter(VSTGUI::DragEventData data) override;
    VSTGUI::DragOperation onDragMove(VSTGUI::DragEventData data) override;
    void onDragLeave(VSTGUI::DragEventData data) override;
    bool onDrop(VSTGUI::DragEventData data) override;

    // What the note says of a drop that loaded nothing.
    static std::vector<std::string> refusalLines(const VSTGUI::IDataPackage* drop);
    // The note on the editor while it shows one, else null.
    const WindowNote* getNote() const;

private:
    // None while the editor is closed.
    VSTGUI::CFrame* editorFrame() const;
    // The last drop's note says nothing of the next.
    void takeNoteAway();

    StandaloneEditor& editor;
    WindowNote* note = nullptr; // one reference of ours
};
