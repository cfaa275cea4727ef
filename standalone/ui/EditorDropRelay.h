#pragma once
// Drops on the program's own window, passed to the editor inside it. File managers deliver a
// drop to the outermost window that advertises XDND, which is the program's window and not
// the editor's: without this, every file dropped from one would be refused.
#include "IDropTarget.h"

namespace VSTGUI {
class CFrame;
}
class StandaloneEditor;

class EditorDropRelay : public VSTGUI::IDropTarget {
public:
    explicit EditorDropRelay(StandaloneEditor& e) : editor(e) {}

    VSTGUI::DragOperation onDragEnter(VSTGUI::DragEventData data) override;
    VSTGUI::DragOperation onDragMove(VSTGUI::DragEventData data) override;
    void onDragLeave(VSTGUI::DragEventData data) override;
    bool onDrop(VSTGUI::DragEventData data) override;

private:
    // None while the editor is closed.
    VSTGUI::CFrame* editorFrame() const;

    StandaloneEditor& editor;
};
