/*
 * A pop-up list of text rows, each with an optional check mark. Moving the pointer lights the row
 * under it, and a press hands that row's index to the owner's onMenuItemSelected. Leaving the view
 * starts a one-shot timer whose message in notify hides the menu; entering again stops it, so a
 * brief exit keeps the menu open.
 */
#include "Menu.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CVSTGUITimer.h"
#include "DrawHelpers.h"

#include <algorithm>
#include <cstring>

using namespace VSTGUI;

Menu::Menu(const CRect& size, ControlOwner* menuOwner)
    : CView(size), timer(new CVSTGUITimer(this, 100, false)), owner(menuOwner)
{
    auto* check = new CBitmap(CResourceDescription("checkmark.png"));
    checkBitmap.reset(check);
    check->forget();
}

Menu::Menu(const Menu& menu)
    : CView(menu),
      count(menu.count),
      hoverRow(menu.hoverRow),
      data(menu.data),
      hoverValid(menu.hoverValid),
      rowHeight(menu.rowHeight),
      name(menu.name),
      entries(menu.entries),
      checkBitmap(menu.checkBitmap),
      font(menu.font),
      fontColour(menu.fontColour),
      timer(new CVSTGUITimer(this, menu.timer->getFireTime(), false)),
      owner(menu.owner)
{
}

Menu::~Menu()
{
    timer->stop();
    timer->forget();
}

void Menu::addEntry(const std::string& text, bool checked)
{
    entries.emplace_back(text, checked);
    count = int32_t(entries.size());
}

MenuEntry Menu::getEntry(int32_t index) const
{
    if (index < 0 || size_t(index) >= entries.size())
        return MenuEntry("Out Of Range");
    return entries[size_t(index)];
}

void Menu::setEntryText(int32_t index, const std::string& text)
{
    // Out-of-range indexes are ignored; neither setter redraws.
    if (index >= 0 && size_t(index) < entries.size())
        entries[size_t(index)].text = text;
}

void Menu::setChecked(int32_t index, bool checked)
{
    if (index >= 0 && size_t(index) < entries.size())
        entries[size_t(index)].checked = checked;
}

bool Menu::isHideTimerRunning() const
{
    return timer->isRunning();
}

CMessageResult Menu::notify(CBaseObject* sender, IdStringPtr message)
{
    // By its text: the same message may come from another copy of the string.
    if (sender == timer && message && std::strcmp(message, CVSTGUITimer::kMsgTimer) == 0) {
        setVisible(false);
        // Stopped so that the hide fires once per exit.
        timer->stop();
        return kMessageNotified;
    }
    return kMessageUnknown;
}

void Menu::setVisible(bool state)
{
    // Each show or hide starts the highlight from the first row.
    hoverRow = 0;
    CView::setVisible(state);
}

int32_t Menu::rowAt(const CPoint& where) const
{
    // Points reach views in pixels of the 100 % view at every zoom, so no zoom belongs here.
    int32_t y = int32_t(where.y - getViewSize().top);
    // Example: rowHeight 18 and y 40 give row 2; points above the view or an empty menu give 0,
    // points below the last row the last row.
    if (y < 0 || count < 1)
        return 0;
    return std::min(y / rowHeight, count - 1);
}

CMouseEventResult Menu::onMouseDown(CPoint& where, const CButtonState&)
{
    // The row under the press, even when no move came before it.
    hoverRow = rowAt(where);
    remember(); // the owner may hide or drop the menu while it handles the choice
    if (owner)
        owner->onMenuItemSelected(this, hoverRow);
    setDirty(true);
    forget();
    return kMouseEventHandled;
}

CMouseEventResult Menu::onMouseUp(CPoint&, const CButtonState& buttons)
{
    if (buttons.getButtonState() == kLButton)
        setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult Menu::onMouseMoved(CPoint& where, const CButtonState&)
{
    hoverRow = rowAt(where);
    // No highlight is drawn until the first move sets this.
    hoverValid = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult Menu::onMouseEntered(CPoint&, const CButtonState&)
{
    timer->stop();
    return kMouseEventHandled;
}

CMouseEventResult Menu::onMouseExited(CPoint&, const CButtonState&)
{
    // The delay is set on each exit, replacing the fire time given at construction.
    if (timer->getFireTime() != uint32_t(kHideDelayMs))
        timer->setFireTime(uint32_t(kHideDelayMs));
    timer->start();
    return kMouseEventHandled;
}

void Menu::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    const int L = int(size.left);
    const int T = int(size.top);
    const int R = int(size.right);
    context->setDrawMode(kAntiAliasing);

    // The panel follows the rows, not the view's height.
    const CRect panel(L + 1, T + 1, R - 1, T + count * rowHeight + 3);
    // A dark fill first, then the tinted one over it, then the outline.
    context->setFillColor(CColor(0, 0, 0, 128));
    drawhelpers::roundRect(context, panel, 4, CDrawContext::kPathFilled);
    context->setFillColor(CColor(80, 80, 92, 176));
    drawhelpers::roundRect(context, panel, 4, CDrawContext::kPathFilled);
    context->setFrameColor(CColor(0, 0, 0, 255));
    context->setLineWidth(1);
    drawhelpers::roundRect(context, panel, 4, CDrawContext::kPathStroked);

    if (hoverValid && count > 0) {
        context->setFillColor(CColor(0, 143, 214, 254));
        context->drawRect(CRect(L + 2, T + hoverRow * rowHeight + 2, R - 2, T + (hoverRow + 1) * rowHeight + 2),
                          kDrawFilled);
    }

    context->setFont(font);
    context->setFontColor(fontColour);
    for (int32_t i = 0; i < count; ++i) {
        const MenuEntry& entry = entries[size_t(i)];
        // Text starts 20 pixels in, leaving room for the check box.
        const CRect band(L + 20, T + i * rowHeight + 2, R, T + (i + 1) * rowHeight + 2);
        context->drawString(entry.text.c_str(), band, kLeftText, true);
        if (entry.checked && checkBitmap && checkBitmap->isLoaded()) {
            const CRect box(L + 4, T + i * rowHeight + 4, L + 16, T + i * rowHeight + 16);
            CGraphicsTransform scale;
            // Scales the bitmap onto the 12 x 12 box: a 24 x 24 bitmap gets 0.5 on each axis.
            scale.scale(box.getWidth() / checkBitmap->getWidth(), box.getHeight() / checkBitmap->getHeight());
            scale.translate(box.left, box.top);
            // The transform applies until t leaves scope at the end of the if block.
            CDrawContext::Transform t(*context, scale);
            checkBitmap->draw(context, CRect(0, 0, checkBitmap->getWidth(), checkBitmap->getHeight()));
        }
    }
    setDirty(false);
}
