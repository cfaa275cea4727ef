// The editor's pop-up menus.
#include "BrakmorEditor.h"
#include "Menu.h"

void BrakmorEditor::onMenuItemSelected(Menu* menu, int32_t)
{
    if (!menu)
        return;
    menu->setVisible(false);
}
