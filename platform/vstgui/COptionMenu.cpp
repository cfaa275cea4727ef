/*
 * Keeps the menu's entries as counted item references, holds a reference on the bgWhenClick
 * bitmap, and opens a MenuOverlay in the frame to show the lists. The overlay reports back through
 * chosen and overlayClosed. chosen records the (sub)menu and the index, then sends the listener a
 * begin, value and end edit sequence. overlayClosed clears the overlay pointer. currentIndex is
 * either -1 or the index of an existing entry.
 */
#include "COptionMenu.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "MenuOverlay.h"

namespace VSTGUI {

COptionMenu::COptionMenu() : CControl(CRect(0, 0, 0, 0)) {}

COptionMenu::COptionMenu(const CRect& size, IControlListener* l, int32_t tag, CBitmap* background, CBitmap* whenClick,
                         const int32_t s)
    : CControl(size, l, tag, background), style(s), bgWhenClick(whenClick)
{
    if (bgWhenClick)
        bgWhenClick->remember();
}

COptionMenu::~COptionMenu()
{
    // The popup is closed before the items it lists are released.
    closePopup();
    removeAllEntry();
    if (bgWhenClick)
        bgWhenClick->forget();
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32_t index)
{
    if (!item)
        return nullptr;
    // Any out-of-range index appends, not only -1: with 3 entries, both 3 and 7 add to the end.
    if (index < 0 || index >= getNbEntries())
        items.push_back(item);
    else
        items.insert(items.begin() + index, item);
    return item;
}

CMenuItem* COptionMenu::addEntry(UTF8StringPtr title, int32_t index, int32_t itemFlags)
{
    // A title of a single '-' is a separator, as in other menu descriptions.
    if (title && title[0] == '-' && title[1] == 0)
        return addSeparator(index);
    return addEntry(new CMenuItem(title, nullptr, 0, nullptr, itemFlags), index);
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, UTF8StringPtr title)
{
    auto* item = new CMenuItem(title, submenu);
    // The item's constructor took its own reference through setSubmenu; dropping the caller's
    // reference here hands ownership to the item, so the caller must not release it again.
    if (submenu)
        submenu->forget(); // the item holds it now
    return addEntry(item);
}

CMenuItem* COptionMenu::addSeparator(int32_t index)
{
    return addEntry(new CMenuItem("", nullptr, 0, nullptr, CMenuItem::kSeparator), index);
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    // The lists are closed first, because the overlay may show the item about to be released.
    closePopup();
    items[size_t(index)]->forget();
    items.erase(items.begin() + index);
    // Keeps the current index in range: removing the third of 3 entries while it is current moves
    // currentIndex from 2 to 1, and removing the only entry gives -1.
    if (currentIndex >= getNbEntries())
        currentIndex = getNbEntries() - 1;
    return true;
}

bool COptionMenu::removeAllEntry()
{
    closePopup();
    for (CMenuItem* item : items)
        item->forget();
    items.clear();
    currentIndex = -1;
    return true;
}

CMenuItem* COptionMenu::getEntry(int32_t index) const
{
    return index >= 0 && index < getNbEntries() ? items[size_t(index)] : nullptr;
}

bool COptionMenu::setCurrent(int32_t index, bool)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    currentIndex = index;
    // The control's value mirrors the index as a float, so the listener can read the choice
    // through getValue.
    setValue(float(index));
    setDirty();
    return true;
}

COptionMenu* COptionMenu::getLastItemMenu(int32_t& idxInMenu) const
{
    // idxInMenu is -1 until a choice has been made.
    idxInMenu = lastMenu ? lastResult : -1;
    return lastMenu;
}

bool COptionMenu::popup()
{
    CFrame* frame = getFrame();
    // Only one overlay can exist at a time, and an empty menu never opens.
    if (!frame || !frame->isOpen() || overlay || items.empty())
        return false;
    // The lists open at the control's bottom-left corner, converted to frame coordinates.
    CPoint where(getViewSize().left, getViewSize().bottom);
    localToFrame(where);
    // The overlay's size is the frame's size divided by its zoom: an 800-pixel frame at zoom 2
    // gives 400.
    const CRect frameSize(0, 0, frame->getViewSize().getWidth() / frame->getZoom(),
                          frame->getViewSize().getHeight() / frame->getZoom());
    overlay = new MenuOverlay(this, frameSize, where);
    frame->addView(overlay);
    overlay->invalid();
    return true;
}

void COptionMenu::closePopup()
{
    if (overlay)
        overlay->close();
}

void COptionMenu::chosen(COptionMenu* menu, int32_t index)
{
    lastMenu = menu;
    lastResult = index;
    // Only a choice in this menu moves its current entry; a choice in a submenu leaves
    // currentIndex alone and is found through getLastItemMenu.
    if (menu == this)
        setCurrent(index);
    // The begin and end pair wraps valueChanged, so the listener receives the choice as one edit.
    beginEdit();
    valueChanged();
    endEdit();
}

bool COptionMenu::removed(CView* parent)
{
    // Closing before detaching ensures that no overlay outlives the control's place in the frame.
    closePopup();
    return CControl::removed(parent);
}

void COptionMenu::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getBackground()) {
        bitmap->draw(context, getViewSize());
    }
    // kNoTextStyle draws only the background and returns before setDirty(false).
    if (style & kNoTextStyle)
        return;
    if (CMenuItem* item = getCurrent()) {
        context->setFont(kNormalFont);
        context->setFontColor(CColor(255, 255, 255));
        context->drawString(item->getTitle().c_str(), getViewSize(), kCenterText);
    }
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    popup();
    // After the press the lists take over, so no move or up events are wanted.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
