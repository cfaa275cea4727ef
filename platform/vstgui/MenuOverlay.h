#pragma once
// The open lists of a COptionMenu: a layer over the whole frame that takes every click while
// it is there, with one list per open level (the menu, then each submenu opened to the right).
#include "CViewContainer.h"

#include <vector>

namespace VSTGUI {

class COptionMenu;

class MenuOverlay : public CViewContainer {
public:
    static constexpr CCoord kItemHeight = 20;
    static constexpr CCoord kSeparatorHeight = 7;

    // Covers a frame of the given size; the first list opens at `where` (frame coordinates).
    MenuOverlay(COptionMenu* menu, const CRect& frameSize, const CPoint& where);
    ~MenuOverlay() override;

    // Lists open now, the first one being the menu's own.
    size_t openLevels() const { return levels.size(); }
    // The rectangle of a list and of one of its entries (frame coordinates).
    CRect levelRect(size_t level) const;
    CRect entryRect(size_t level, int32_t index) const;

    // Takes the overlay off the frame; no choice is made.
    void close();

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;

private:
    struct Level {
        COptionMenu* menu; // referenced
        CRect rect;
        int32_t hover = -1;
    };
    void openLevel(COptionMenu* menu, const CPoint& where);
    void closeLevelsAfter(size_t level);
    // The level and entry under a point; false off every list.
    bool hit(const CPoint& where, size_t& level, int32_t& index) const;
    CCoord entryTop(const Level& level, int32_t index) const;

    COptionMenu* owner; // referenced
    CRect bounds;
    std::vector<Level> levels;
};

} // namespace VSTGUI
