#pragma once
// Drops on the program's own window, passed to the editor inside it. File managers deliver a
// drop to the outermost window that advertises XDND, which is the program's window and not
// the editor's: without this, every file dropped from one would be refused. A drop that
// loads nothing leaves the editor's note saying so, as the user cannot tell otherwise, and
// the console says it too.
#include "IDropTarget.h"

namespace VSTGUI {
class CFrame;
}
class StandaloneEditor;
class WindowNote;

class EditorDropRelay : public VSTGUI::IDropTarget {
public:
    explicit EditorDropRelay(StandaloneEditor& e) : editor(e) {}
    EditorDropRelay(const EditorDropRelay&) = delete;
    EditorDropRelay& operator=(const EditorDropRelay&) = delete;

    VSTGUI::DragOperation onDragEnter(VSTGUI::DragEventData data) override;
    VSTGUI::DragOperation onDragMove(VSTGUI::DragEventData data) override;
    void onDragLeave(VSTGUI::DragEventData data) override;
    bool onDrop(VSTGUI::DragEventData data) override;

    // The note on the editor while it shows one, else null.
    const WindowNote* getNote() const;

private:
    // None while the editor is closed.
    VSTGUI::CFrame* editorFrame() const;

    StandaloneEditor& editor;
};
