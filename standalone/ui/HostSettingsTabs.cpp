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

// The host page takes the place of everything else on the settings page, and back.
void swapPages(CViewContainer& settings, CView& hostPage)
{
    const bool hostShown = hostPage.isVisible();
    for (uint32_t i = 0; i < settings.getNbViews(); ++i) {
        CView* child = settings.getView(i);
        child->setVisible(child == &hostPage ? !hostShown : hostShown);
    }
}

// Each tab lies on one of the two pages, so neither page is gone while a tab can toggle.
ToggleSelector* makeTabs(CViewContainer& settings, CView& hostPage, float value)
{
    auto* tabs = new ToggleSelector(kTabsRect);
    tabs->setFont(tabFont());
    tabs->setValue(value);
    tabs->setOnToggle([&settings, &hostPage] { swapPages(settings, hostPage); });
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
    auto* page = new HostSettingsView(pageSize, host);
    settings.addView(makeTabs(settings, *page, 0.f));
    addButton(editor, *page, kQuitAt, "quit.png", "quit_pressed.png", buttons.onQuit);
    addButton(editor, *page, kHelpAt, "help.png", "help_pressed.png", buttons.onHelp);
    page->addView(makeTabs(settings, *page, 1.f));
    page->setVisible(false);
    settings.addView(page);
    return page;
}

void addNksLogo(BrakmorEditor& editor, CViewContainer& settings)
{
    CBitmap* logo = editor.bitmap("nkslogo.png");
    if (!logo)
        return;
    settings.addView(new CTextLabel(CRect(kNksLogoAt, logo->getSize()), "", logo));
}
