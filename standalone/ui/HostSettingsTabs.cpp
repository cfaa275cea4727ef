#include "HostSettingsTabs.h"

#include "BrakmorEditor.h"
#include "CBitmap.h"
#include "CFontDesc.h"
#include "CTextLabel.h"
#include "CViewContainer.h"
#include "HostSettingsView.h"
#include "PushButton.h"
#include "ToggleSelector.h"

using namespace VSTGUI;

namespace {

const CRect kTabsRect(205, 0, 705, 50);
const CPoint kQuitAt(872, 12);
const CPoint kHelpAt(12, 12);
const CPoint kNksLogoAt(768, 496);

CFontDesc* tabFont()
{
    // The page title sits between the two captions: with the stand-in face a caption any
    // wider than this runs into it.
    static SharedFont font("TAHOMA", 15);
    return &font;
}

ToggleSelector* makeTabs(BrakmorEditor& editor, float value)
{
    auto* tabs = new ToggleSelector(kTabsRect);
    tabs->setFont(tabFont());
    tabs->setValue(value);
    tabs->setOnToggle([&editor] { editor.toggleSettingsPage(); });
    return tabs;
}

void addButton(BrakmorEditor& editor, CViewContainer& page, const CPoint& at, const char* image,
               const char* pressedImage, const PressCallback& action)
{
    CBitmap* off = editor.bitmap(image);
    CBitmap* pressed = editor.bitmap(pressedImage);
    const CPoint size = off ? off->getSize() : CPoint(24, 24);
    auto* button = new PushButton(CRect(at.x, at.y, at.x + size.x, at.y + size.y), 0);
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
    addButton(editor, *page, kQuitAt, "quit.png", "quit_pressed.png", buttons.onQuit);
    addButton(editor, *page, kHelpAt, "help.png", "help_pressed.png", buttons.onHelp);
    page->addView(makeTabs(editor, 1.f));
    page->setVisible(false);
    settings.addView(page);
    editor.settingsTabsContainer = &settings;
    editor.hostSettingsPage = page;
    return page;
}

void addNksLogo(BrakmorEditor& editor, CViewContainer& settings)
{
    CBitmap* logo = editor.bitmap("nkslogo.png");
    if (!logo)
        return;
    settings.addView(new CTextLabel(CRect(kNksLogoAt, logo->getSize()), "", logo));
}
