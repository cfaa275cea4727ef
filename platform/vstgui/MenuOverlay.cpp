/*
 * A transparent container over the whole frame draws the open lists of an option menu and handles
 * their input. openLevel sizes a list from its entries, keeps it inside the frame and pushes a
 * Level that remembers its menu. closeLevelsAfter pops the deeper levels and forgets them. Moving
 * over an enabled entry with a submenu opens that submenu to the right. A press outside every list
 * closes the overlay. A release on a choosable entry closes the overlay and then reports the
 * choice to the owner. The owner stays remembered until the destructor, which also tells it the
 * overlay is gone.
 */
#include "MenuOverlay.h"

#include "CDrawContext.h"
#include "CFrame.h"
#include "COptionMenu.h"

#include <algorithm>
#include <cairo.h>

namespace VSTGUI {

namespace {

const CColor kListBack(250, 250, 250);
const CColor kListFrame(120, 120, 120);
const CColor kHoverBack(60, 110, 200);
const CColor kText(20, 20, 20);
const CColor kDisabledText(150, 150, 150);

CCoord textWidth(const std::string& text)
{
    // Only font metrics are needed, so a 1×1 scratch surface will do. The inner block ends the
    // draw context before cr is destroyed.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    CCoord w = 0;
    {
        CDrawContext context(cr, 1.0);
        context.setFont(kNormalFont);
        w = context.getStringWidth(text.c_str());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return w;
}

bool choosable(const CMenuItem* item)
{
    // A null item, a separator, a title or a disabled item is never choosable.
    return item && item->isEnabled() && !item->isSeparator() && !item->isTitle();
}

} // namespace

MenuOverlay::MenuOverlay(COptionMenu* menu, const CRect& frameSize, const CPoint& where)
    : CViewContainer(frameSize), owner(menu), bounds(frameSize)
{
    owner->remember();
    setTransparency(true);
    openLevel(menu, where);
}

MenuOverlay::~MenuOverlay()
{
    // Level 0 is kept here and released just below.
    closeLevelsAfter(0);
    if (!levels.empty()) {
        levels[0].menu->forget();
        levels.clear();
    }
    owner->overlayClosed();
    owner->forget();
}

void MenuOverlay::openLevel(COptionMenu* menu, const CPoint& where)
{
    // The width is at least 80 and grows to the widest title plus 40. The 2 in the height is a
    // one-pixel border above and below. Example: three items and one separator give 2 + 60 + 7 =
    // 69.
    CCoord width = 80;
    CCoord height = 2;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        CMenuItem* item = menu->getEntry(i);
        height += item->isSeparator() ? kSeparatorHeight : kItemHeight;
        width = std::max(width, textWidth(item->getTitle()) + 40);
    }
    // A list is never larger than the frame and is then shifted back in. Example: in a frame 300
    // wide, a list 120 wide opened at x 250 moves left by 70.
    width = std::min(width, bounds.getWidth());
    height = std::min(height, bounds.getHeight());
    CRect r(where.x, where.y, where.x + width, where.y + height);
    // Keep the list inside the frame: shift it back where it would stick out.
    if (r.right > bounds.right)
        r.offset(bounds.right - r.right, 0);
    if (r.bottom > bounds.bottom)
        r.offset(0, bounds.bottom - r.bottom);
    if (r.left < 0)
        r.offset(-r.left, 0);
    if (r.top < 0)
        r.offset(0, -r.top);
    // Each level holds its menu until closeLevelsAfter, or the destructor for level 0.
    menu->remember();
    levels.push_back({menu, r, -1});
    invalidRect(r);
}

void MenuOverlay::closeLevelsAfter(size_t level)
{
    while (levels.size() > level + 1) {
        invalidRect(levels.back().rect);
        levels.back().menu->forget();
        levels.pop_back();
    }
}

CRect MenuOverlay::levelRect(size_t level) const
{
    return level < levels.size() ? levels[level].rect : CRect();
}

CCoord MenuOverlay::entryTop(const Level& level, int32_t index) const
{
    // The +1 skips the list's top border. Separators take less height than items.
    CCoord y = level.rect.top + 1;
    for (int32_t i = 0; i < index; ++i)
        y += level.menu->getEntry(i)->isSeparator() ? kSeparatorHeight : kItemHeight;
    return y;
}

CRect MenuOverlay::entryRect(size_t level, int32_t index) const
{
    // An out-of-range level or index gives an empty rectangle.
    if (level >= levels.size() || index < 0 || index >= levels[level].menu->getNbEntries())
        return CRect();
    const Level& l = levels[level];
    const CCoord top = entryTop(l, index);
    const CCoord h = l.menu->getEntry(index)->isSeparator() ? kSeparatorHeight : kItemHeight;
    return CRect(l.rect.left + 1, top, l.rect.right - 1, top + h);
}

bool MenuOverlay::hit(const CPoint& where, size_t& level, int32_t& index) const
{
    // Deeper lists lie on top.
    for (size_t i = levels.size(); i-- > 0;) {
        if (!levels[i].rect.pointInside(where))
            continue;
        level = i;
        index = -1;
        // A point on a list's border hits that level with index -1.
        for (int32_t e = 0; e < levels[i].menu->getNbEntries(); ++e)
            if (entryRect(i, e).pointInside(where))
                index = e;
        return true;
    }
    return false;
}

void MenuOverlay::close()
{
    // removeView may release the overlay. The extra reference keeps it alive until the final
    // forget, which may destroy it, so nothing may follow that call.
    remember();
    closeLevelsAfter(0);
    invalid();
    if (CViewContainer* parent = dynamic_cast<CViewContainer*>(getParentView()))
        parent->removeView(this, true);
    forget();
}

void MenuOverlay::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Lists are drawn in level order, so deeper ones cover earlier ones, as hit assumes when it
    // searches from the back.
    for (size_t l = 0; l < levels.size(); ++l) {
        const Level& level = levels[l];
        if (!level.rect.rectOverlap(updateRect))
            continue;
        context->setFillColor(kListBack);
        context->setFrameColor(kListFrame);
        context->setLineWidth(1);
        context->drawRect(level.rect, kDrawFilledAndStroked);
        context->setFont(kNormalFont);
        for (int32_t i = 0; i < level.menu->getNbEntries(); ++i) {
            CMenuItem* item = level.menu->getEntry(i);
            CRect r = entryRect(l, i);
            if (item->isSeparator()) {
                context->setFrameColor(kListFrame);
                context->drawLine(CPoint(r.left + 4, r.top + 3), CPoint(r.right - 4, r.top + 3));
                continue;
            }
            const bool hover = i == level.hover && choosable(item);
            if (hover) {
                context->setFillColor(kHoverBack);
                context->drawRect(r, kDrawFilled);
            }
            // An entry with a submenu keeps the normal text colour even when it is not choosable.
            context->setFontColor(hover                                   ? CColor(255, 255, 255)
                                  : choosable(item) || item->getSubmenu() ? kText
                                                                          : kDisabledText);
            CRect textRect(r.left + 18, r.top, r.right - 16, r.bottom);
            context->drawString(item->getTitle().c_str(), textRect, kLeftText);
            if (item->isChecked())
                context->drawString("\xE2\x9C\x93", CRect(r.left + 2, r.top, r.left + 16, r.bottom), kCenterText);
            if (item->getSubmenu())
                context->drawString("\xE2\x96\xB8", CRect(r.right - 16, r.top, r.right - 2, r.bottom), kCenterText);
        }
    }
}

CMouseEventResult MenuOverlay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    size_t level = 0;
    int32_t index = -1;
    // Moves off every list are still handled, so views under the overlay never see them.
    if (!hit(where, level, index))
        return kMouseEventHandled;
    Level& l = levels[level];
    if (l.hover != index) {
        l.hover = index;
        invalidRect(l.rect);
    }
    CMenuItem* item = l.menu->getEntry(index);
    // Resting on an entry with a submenu opens it to the right; another entry closes it.
    if (item && item->getSubmenu() && item->isEnabled()) {
        // If the same submenu is already open, it stays open together with anything opened from
        // it.
        if (levels.size() > level + 1 && levels[level + 1].menu == item->getSubmenu())
            return kMouseEventHandled;
        closeLevelsAfter(level);
        const CRect e = entryRect(level, index);
        // The new list opens one pixel up, so its first entry lines up with this entry past the
        // border.
        openLevel(item->getSubmenu(), CPoint(e.right + 1, e.top - 1));
    } else if (index >= 0) {
        // A move onto a border (index -1) leaves deeper lists open.
        closeLevelsAfter(level);
    }
    return kMouseEventHandled;
}

CMouseEventResult MenuOverlay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    size_t level = 0;
    int32_t index = -1;
    // A press off every list closes the overlay without a choice.
    if (!hit(where, level, index)) {
        close();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // A press highlights entries and opens submenus just as a move does.
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult MenuOverlay::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    size_t level = 0;
    int32_t index = -1;
    // A release off the lists or on a border leaves the overlay open.
    if (!hit(where, level, index) || index < 0)
        return kMouseEventHandled;
    COptionMenu* menu = levels[level].menu;
    CMenuItem* item = menu->getEntry(index);
    // Submenu entries open on hover and are never chosen.
    if (!choosable(item) || item->getSubmenu())
        return kMouseEventHandled;
    // Close first: the listener may do anything, even take the menu away.
    COptionMenu* top = owner;
    top->remember();
    menu->remember();
    close();
    top->chosen(menu, index);
    menu->forget();
    top->forget();
    return kMouseEventHandled;
}

int32_t MenuOverlay::onKeyDown(VstKeyCode& key)
{
    if (key.virt == VKEY_ESCAPE) {
        close();
        return 1;
    }
    // Other keys are left for other views.
    return -1;
}

} // namespace VSTGUI
