#pragma once
// A note across the foot of the program's window, for a user who never sees the console: what
// start-up did with the user's files, or that a dropped file loaded nothing. A click puts it
// away for good.
#include "CView.h"

#include <string>
#include <vector>

class WindowNote : public VSTGUI::CView {
public:
    // Lines of the notes split at '\n'; placed at the foot of a view width x height.
    WindowNote(const std::vector<std::string>& notes, VSTGUI::CCoord width, VSTGUI::CCoord height);

    const std::vector<std::string>& getLines() const { return lines; }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

private:
    std::vector<std::string> lines;
};
