#pragma once
// A self-drawn drop-down list of text entries. The list opens in place: the view grows by one
// row per entry, so it takes the clicks on its rows. Its value is the selected index over
// (entry count - 1).
#include "CColor.h"
#include "CControl.h"
#include "CFontDesc.h"

#include <string>
#include <vector>

class DropDown : public VSTGUI::CControl {
public:
    DropDown(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    void addEntry(std::string text);
    // Closes an open list; y is the pointer's y from the view's top, 0 closes without choosing.
    void closeList(int y);

    void setFont(VSTGUI::CFontDesc* newFont) { font = newFont; }
    void setBackColor(const VSTGUI::CColor& colour) { backColour = colour; }
    void setFontColor(const VSTGUI::CColor& colour) { fontColour = colour; }
    void setFrameColor(const VSTGUI::CColor& colour) { frameColour = colour; }
    void setArrowColor(const VSTGUI::CColor& colour) { arrowColour = colour; }
    void setListAlpha(int alpha) { listAlpha = alpha; }

    VSTGUI::CView* newCopy() const override { return new DropDown(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    void setValue(float x) override;

    int32_t getSelected() const { return selected; }
    int32_t getCount() const { return count; }
    bool isOpen() const { return open; }
    int32_t getHoverRow() const { return hoverRow; }
    const std::vector<std::string>& getEntries() const { return entries; }
    VSTGUI::CFontDesc* getFont() const { return font; }
    const VSTGUI::CColor& getBackColor() const { return backColour; }
    const VSTGUI::CColor& getFontColor() const { return fontColour; }
    const VSTGUI::CColor& getFrameColor() const { return frameColour; }
    const VSTGUI::CColor& getArrowColor() const { return arrowColour; }
    int32_t getListAlpha() const { return listAlpha; }

protected:
    // Empties the list: no entries, the first one selected.
    void removeAllEntries();
    // Selects an entry by index (clamped), without telling the listener.
    void showEntry(int32_t index);
    const std::string& entryText(int32_t index) const { return entries[size_t(index)]; }
    // What the box shows while the list has no entries.
    std::string placeholder = "empty";

private:
    float selectedValue() const;
    void reportSelection();
    void setRowCount(int rows);

    std::vector<std::string> entries;
    int32_t selected = 0;
    int32_t count = 0;
    bool open = false;
    int32_t rowHeight;
    int32_t hoverRow = 0;
    int32_t lastHoverRow = 0;
    VSTGUI::CFontDesc* font = VSTGUI::kNormalFontBig;
    VSTGUI::CColor backColour{0, 0, 0, 255};
    VSTGUI::CColor frameColour{127, 127, 127, 255};
    VSTGUI::CColor fontColour{255, 166, 0, 255};
    VSTGUI::CColor arrowColour{255, 255, 255, 255};
    bool needsClear = false;
    int32_t listAlpha = 176;
};
