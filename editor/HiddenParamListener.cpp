#include "HiddenParamListener.h"

#include "CControl.h"
#include "ControllerLink.h"

void HiddenParamListener::valueChanged(VSTGUI::CControl* control)
{
    if (!control || !link)
        return;
    // The link refuses a value outside 0..1 and tells the editor to apply the new one.
    link->setHiddenParam(control->getTag(), double(control->getValue()));
}
