#pragma once
// The pattern browser's drop-down: a hit area over the pattern-name panel with the logo at its
// right end. A click opens the menu of pattern files; a press that moves drags the current
// pattern out, as the name display under it does.
#include "CMenuItem.h"
#include "COptionMenu.h"

#include <string>

// A menu entry that carries the full path of its pattern file.
class MyMenuItem : public VSTGUI::CMenuItem {
public:
    explicit MyMenuItem(const std::string& name) : CMenuItem(name.c_str()) {}
    void setPath(std::string p) { path = std::move(p); }
    const std::string& getPath() const { return path; }

private:
    std::string path;
};

class PatternBrowserMenu : public VSTGUI::COptionMenu {
public:
    // listener: the editor, which also gives the file for a drag.
    PatternBrowserMenu(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::CBitmap* logo);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;

private:
    VSTGUI::CPoint pressPoint;
    bool pressed = false;
};
