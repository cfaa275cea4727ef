#pragma once
// The editor's self-drawn pop-up menu: a dark rounded panel of text rows with an optional check
// mark before each. A press anywhere in it reports the row under the pointer to its owner;
// it hides itself 300 ms after the pointer leaves it.
#include "BitmapRef.h"
#include "CColor.h"
#include "CFontDesc.h"
#include "CView.h"
#include "ControlOwner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI {
class CVSTGUITimer;
} // namespace VSTGUI

struct MenuEntry {
    explicit MenuEntry(std::string entryText = {}, bool isChecked = false)
        : text(std::move(entryText)), checked(isChecked)
    {
    }
    std::string text;
    bool checked;
};

class Menu : public VSTGUI::CView {
public:
    static constexpr int32_t kHideDelayMs = 300;

    Menu(const VSTGUI::CRect& size, ControlOwner* owner);
    Menu(const Menu& menu);
    ~Menu() override;
    Menu& operator=(const Menu&) = delete;

    void setName(const std::string& newName) { name = newName; }
    const std::string& getName() const { return name; }
    // Appends a row and keeps the row count in step.
    void addEntry(const std::string& text, bool checked = false);
    // The row at index; past the end a new entry reading "Out Of Range".
    MenuEntry getEntry(int32_t index) const;
    // A row's text or check, shown at the next redraw; an index past the end is ignored.
    void setEntryText(int32_t index, const std::string& text);
    void setChecked(int32_t index, bool checked);
    void setFontColor(const VSTGUI::CColor& colour) { fontColour = colour; }
    const VSTGUI::CColor& getFontColor() const { return fontColour; }
    void setData(int32_t value) { data = value; }
    int32_t getData() const { return data; }
    int32_t getCount() const { return count; }
    int32_t getHoverRow() const { return hoverRow; }
    bool isHoverValid() const { return hoverValid; }
    bool isHideTimerRunning() const;

    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
    VSTGUI::CView* newCopy() const override { return new Menu(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    void setVisible(bool state) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

private:
    int32_t rowAt(const VSTGUI::CPoint& where) const;

    int32_t count = 0;
    int32_t hoverRow = 0;
    int32_t data = 0;
    bool hoverValid = false;
    int32_t rowHeight = 20;
    std::string name;
    std::vector<MenuEntry> entries;
    BitmapRef checkBitmap;
    VSTGUI::CFontDesc* font = VSTGUI::kNormalFont;
    VSTGUI::CColor fontColour{0, 143, 214, 254};
    VSTGUI::CVSTGUITimer* timer = nullptr;
    ControlOwner* owner;
};
