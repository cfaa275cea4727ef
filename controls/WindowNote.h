#pragma once
// A note across the foot of the editor's window, for a user who never sees the console: what
// start-up did with the user's files, or a file that was not loaded or not written. A click
// puts it away for good.
#include "CView.h"

#include <functional>
#include <string>
#include <vector>

class WindowNote : public VSTGUI::CView {
public:
    // Lines of the notes split at '\n' and wrapped to the width; placed at the foot of a view
    // width x height.
    WindowNote(const std::vector<std::string>& notes, VSTGUI::CCoord width, VSTGUI::CCoord height);

    // As shown: wrapped, the closing hint last.
    const std::vector<std::string>& getLines() const { return lines; }
    // The width a line may take.
    VSTGUI::CCoord lineRoom() const;
    // Told when a click closes the note.
    void setOnClose(std::function<void()> closed) { onClose = std::move(closed); }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

private:
    std::vector<std::string> lines;
    std::function<void()> onClose;
};
