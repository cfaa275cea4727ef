#include "ButtonGroup.h"

#include "PushButton.h"

void ButtonGroup::select(PushButton* button, bool on)
{
    if (!on)
        return;
    if (selected) {
        // Unlatched first, or the member would refuse to turn off.
        if (latch)
            selected->latched = false;
        selected->setValue(0.f);
        selected->setDirty(true);
    }
    selected = button;
    if (latch && button)
        button->latched = true;
}
