/*
 * Builds menu items and manages the one reference an item holds on its submenu.
 */
#include "CMenuItem.h"

#include "COptionMenu.h"

namespace VSTGUI {

CMenuItem::CMenuItem(UTF8StringPtr t, UTF8StringPtr, int32_t, CBitmap*, int32_t f) : title(t ? t : ""), flags(f) {}

CMenuItem::CMenuItem(UTF8StringPtr t, COptionMenu* menu, CBitmap*) : title(t ? t : ""), flags(kNoFlags)
{
    setSubmenu(menu);
}

CMenuItem::~CMenuItem()
{
    setSubmenu(nullptr);
}

// The new submenu is retained before the old one is released, which keeps it alive when the same
// menu is set again; null just drops the reference.
void CMenuItem::setSubmenu(COptionMenu* menu)
{
    if (menu)
        menu->remember();
    if (submenu)
        submenu->forget();
    submenu = menu;
}

} // namespace VSTGUI
