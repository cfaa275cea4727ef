#pragma once
// A pop-up menu: a control that opens a list of entries with submenus when pressed, drawn by
// us over the frame. A choice in any submenu reaches the listener of the menu that was
// opened, with getLastItemMenu telling which (sub)menu and entry it was. A click outside
// the lists or Escape closes them without a choice.
#include "CMenuItem.h"
#include "CControl.h"

#include <vector>

namespace VSTGUI {

class MenuOverlay;

class COptionMenu : public CControl {
public:
    // Style bits that change the drawing of the control itself.
    enum { kNoTextStyle = 1 << 11, kCheckStyle = 1 << 6, kMultipleCheckStyle = 1 << 8, kPopupStyle = 1 << 3 };

    COptionMenu();
    COptionMenu(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                CBitmap* bgWhenClick = nullptr, const int32_t style = 0);
    ~COptionMenu() override;

    // The menu takes the item's reference; index -1 appends. Returns the item.
    CMenuItem* addEntry(CMenuItem* item, int32_t index = -1);
    CMenuItem* addEntry(UTF8StringPtr title, int32_t index = -1, int32_t itemFlags = CMenuItem::kNoFlags);
    // The item takes the submenu's reference.
    CMenuItem* addEntry(COptionMenu* submenu, UTF8StringPtr title);
    CMenuItem* addSeparator(int32_t index = -1);
    bool removeEntry(int32_t index);
    bool removeAllEntry();
    int32_t getNbEntries() const { return static_cast<int32_t>(items.size()); }
    CMenuItem* getEntry(int32_t index) const;
    int32_t getCurrentIndex() const { return currentIndex; }
    CMenuItem* getCurrent() const { return getEntry(currentIndex); }
    bool setCurrent(int32_t index, bool countSeparator = true);
    int32_t getStyle() const { return style; }

    // The entry chosen last, in the (sub)menu where it was chosen.
    int32_t getLastResult() const { return lastResult; }
    COptionMenu* getLastItemMenu(int32_t& idxInMenu) const;

    // Opens the lists under the control; false when it is not in an open frame.
    bool popup();
    bool isPopupOpen() const { return overlay != nullptr; }
    // Closes the lists without a choice.
    void closePopup();

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;

private:
    friend class MenuOverlay;
    // From the open lists: the entry index of the menu `menu` (this one or a submenu).
    void chosen(COptionMenu* menu, int32_t index);
    void overlayClosed() { overlay = nullptr; }

    std::vector<CMenuItem*> items;
    int32_t currentIndex = -1;
    int32_t style = 0;
    int32_t lastResult = -1;
    COptionMenu* lastMenu = nullptr;
    CBitmap* bgWhenClick = nullptr;
    MenuOverlay* overlay = nullptr;
};

} // namespace VSTGUI
