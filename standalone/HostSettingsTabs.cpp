/*
 * Adds the host settings page to the editor's settings container. The container gets one tab
 * selector at value 0, and the page gets a second selector at value 1, so each page shows its own
 * tab as chosen. Toggling either selector calls the editor's toggleSettingsPage. The page also
 * gets quit and help push buttons, starts hidden, and the editor is handed both the container and
 * the page.
 */
#include "HostSettingsTabs.h"

#include "BrakmorEditor.h"
#include "CBitmap.h"
#include "CFontDesc.h"
#include "CViewContainer.h"
#include "HostSettingsView.h"
#include "PushButton.h"
#include "ToggleSelector.h"

using namespace VSTGUI;

namespace {

const CRect kTabsRect(205, 0, 705, 50);
const CPoint kQuitAt(872, 12);
const CPoint kHelpAt(12, 12);

CFontDesc* tabFont()
{
    // One font is shared by every tab selector made here. It is built at first use and never
    // freed, so the address the selectors keep stays valid.
    static CFontDesc font("TAHOMA", 20);
    return &font;
}

ToggleSelector* makeTabs(BrakmorEditor& editor, float value)
{
    auto* tabs = new ToggleSelector(kTabsRect, &editor);
    tabs->setFont(tabFont());
    tabs->setValue(value);
    // The lambda keeps a reference to the editor, so the editor must outlive the selector.
    tabs->setOnToggle([&editor] { editor.toggleSettingsPage(); });
    return tabs;
}

void addButton(BrakmorEditor& editor, CViewContainer& page, const CPoint& at, CBitmap* off, CBitmap* pressed, const PressCallback& action)
{
    // With no off bitmap the button falls back to a 24 by 24 square. At kQuitAt that square spans
    // 872 to 896 across and 12 to 36 down.
    const CPoint size = off ? off->getSize() : CPoint(24, 24);
    auto* button = new PushButton(CRect(at.x, at.y, at.x + size.x, at.y + size.y), &editor, 0);
    button->setOffBitmap(off);
    button->setPressedBitmap(pressed);
    button->setPressCallback(action);
    page.addView(button);
}

} // namespace

HostSettingsView* addHostSettingsTabs(BrakmorEditor& editor, CViewContainer& settings, const CRect& pageSize,
                                      StandaloneHost* host, const HostPageButtons& buttons)
{
    settings.addView(makeTabs(editor, 0.f));
    auto* page = new HostSettingsView(pageSize, host);
    addButton(editor, *page, kQuitAt, buttons.quit, buttons.quitPressed, buttons.onQuit);
    addButton(editor, *page, kHelpAt, buttons.help, buttons.helpPressed, buttons.onHelp);
    page->addView(makeTabs(editor, 1.f));
    // The page starts hidden, so the settings container and its tab at 0 show first.
    page->setVisible(false);
    settings.addView(page);
    editor.settingsTabsContainer = &settings;
    editor.hostSettingsPage = page;
    return page;
}
