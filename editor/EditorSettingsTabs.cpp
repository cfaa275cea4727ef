// The page switch of the standalone program's settings: SYNTH SETTINGS and HOST SETTINGS.
#include "BrakmorEditor.h"

#include "CViewContainer.h"

void BrakmorEditor::toggleSettingsPage()
{
    VSTGUI::CViewContainer* settings = settingsTabsContainer;
    if (!settings || !hostSettingsPage)
        return;
    const bool hostShown = hostSettingsPage->isVisible();
    for (uint32_t i = 0; i < settings->getNbViews(); ++i) {
        VSTGUI::CView* child = settings->getView(i);
        child->setVisible(child == hostSettingsPage ? !hostShown : hostShown);
    }
}
