// The editor's five pop-up menus and the press observer that closes open lists and menus.
#include "BrakmorEditor.h"
#include "CFrame.h"
#include "DropDown.h"
#include "EngineTypes.h"
#include "Menu.h"
#include "PatternSelector3.h"

#include <string>

using namespace VSTGUI;

namespace {

const CColor kMenuText(220, 220, 220, 255);
// Each menu row counts as this many pixels when a menu's reach is worked out: the five Disto rows
// reach 100, the eight pattern rows reach 160.
constexpr int32_t kRowHeight = 20;

} // namespace

// The name is what onMenuItemSelected compares to tell the menus apart, so it must match the
// strings tested there. The editor is passed in as the menu's owner, and the frame takes the view.
Menu* BrakmorEditor::makeMenu(const CRect& r, const char* name, std::initializer_list<const char*> rows)
{
    auto* menu = new Menu(r, this);
    menu->setName(name);
    menu->setFontColor(kMenuText);
    for (const char* row : rows)
        menu->addEntry(row);
    frame->addView(menu);
    return menu;
}

// The rectangle moves left or up by exactly as much as it would stick out. Height sets its size,
// but reach is what the vertical check uses. Example: a frame 1600 wide at zoom 2 gives W = 800; a
// 100-wide menu at x 750 has d = 50 and opens at x 700.
CRect BrakmorEditor::placeInFrame(CPoint where, int32_t width, int32_t height, int32_t reach) const
{
    // Views lie in pixels of the 100 % view whatever the zoom, so the frame is measured there.
    const double zoom = frame->getZoom() > 0 ? frame->getZoom() : 1.0;
    const int32_t W = int32_t(frame->getWidth() / zoom);
    const int32_t H = int32_t(frame->getHeight() / zoom);
    CCoord left = where.x;
    CCoord top = where.y;
    int32_t d = int32_t(where.x + width) - W;
    if (d > 0)
        left = where.x - d;
    d = int32_t(where.y + reach) - H;
    if (d > 0)
        top = where.y - d;
    return CRect(left, top, left + width, top + height);
}

void BrakmorEditor::showDistoMenu(int32_t, CPoint where)
{
    if (!frame)
        return;
    showFixedMenu(distoMenu, placeInFrame(where, 100, 108, 5 * kRowHeight), "Disto",
                  {"Overdrive", "ClipInferno", "Valve", "UltraCrunch", "BitReducer"});
    const double value = controllerLink ? controllerLink->getParamNormalized(kDistoSelect) : 0.0;
    // This is the inverse of row * 0.25 in onMenuItemSelected. A value of 0.5 gives 2, which
    // checks "Valve"; 1.0 gives 4.
    const int32_t type = int32_t(value * 4);
    for (int32_t i = 0; i < distoMenu->getCount(); ++i)
        distoMenu->setChecked(i, i == type);
    distoMenu->invalid();
}

// The place and rows are used only when the menu is first made; later calls ignore both.
void BrakmorEditor::showFixedMenu(Menu*& menu, const CRect& place, const char* name,
                                  std::initializer_list<const char*> rows)
{
    // These open where they were first placed; later clicks only show them again.
    if (!frame)
        return;
    if (!menu)
        menu = makeMenu(place, name, rows);
    menu->setVisible(true);
}

void BrakmorEditor::showRandomMenu(int32_t, CPoint where)
{
    // The click is the menu's bottom-right corner.
    showFixedMenu(randomMenu, CRect(where.x - 140, where.y - 125, where.x, where.y), "Random",
                  {"random", "random notes", "random slides", "random accents", "random params", "random ALL"});
}

void BrakmorEditor::showImportMenu(int32_t, CPoint where)
{
    showFixedMenu(importMenu, CRect(where.x, where.y - 65, where.x + 180, where.y), "Import",
                  {"import pattern notes only", "import pattern + params", "import bank"});
}

void BrakmorEditor::showExportMenu(int32_t, CPoint where)
{
    showFixedMenu(exportMenu, CRect(where.x, where.y - 125, where.x + 160, where.y), "Export",
                  {"export pattern", "export ABL2 pattern", "export ABL3 pattern", "export Phoscyon pattern",
                   "export MIDI pattern", "export Bank"});
}

void BrakmorEditor::showPatternMenu(int32_t pattern, CPoint where)
{
    if (!frame)
        return;
    // Unlike the fixed menus, this one is placed again at every click.
    const CRect r = placeInFrame(where, 140, 165, 8 * kRowHeight);
    const std::string title = "pattern " + std::to_string(pattern);
    // Later calls reuse the view: it is resized and its title row is rewritten to the new pattern
    // number.
    if (!patternMenu) {
        patternMenu = makeMenu(r, "Pattern",
                               {title.c_str(), "clear", "copy", "paste", "random", "import", "random ALL patterns",
                                "clear ALL patterns"});
    } else {
        patternMenu->setViewSize(r);
        patternMenu->setMouseableArea(r);
        patternMenu->setEntryText(0, title);
        patternMenu->invalid();
    }
    // The pattern number is stored zero-based, so pattern 5 is kept as 4 for onMenuItemSelected.
    patternMenu->setData(pattern - 1);
    patternMenu->setVisible(true);
}

void BrakmorEditor::onMenuItemSelected(Menu* menu, int32_t row)
{
    if (!menu)
        return;
    const std::string& name = menu->getName();
    // With no controller link, the edit is dropped without a word.
    auto setParam = [this](int32_t id, double value) {
        if (controllerLink)
            controllerLink->setParam(id, value);
    };
    if (name == "Disto") {
        if (row >= 0 && row <= 4)
            setParam(kDistoSelect, row * 0.25);
    } else if (name == "Random") {
        if (row >= 0 && row <= 5) {
            // Six rows spread over 0..1, so row 4 ("random params") gives 0.8 and row 5 ("random
            // ALL") gives 1.0. Both of those also randomize the synth parameters from the editor.
            setParam(kRandomCustom, row / 5.0);
            if (row >= 4)
                randomizeSynthParams();
        }
    } else if (name == "Import") {
        if (row >= 0 && row <= 2)
            requestImportDialog(importTarget, row == 2 ? importWithParams : row == 1);
    } else if (name == "Export") {
        // Rows follow the order of kExportTypes, so row 5 is the bank export.
        if (row >= 0 && row <= 5)
            openExportDialog(row);
    } else if (name == "Pattern") {
        const int32_t n = menu->getData();
        // Rows 0 and 5 have branches of their own, so their nullptr entries are never sent.
        static const char* const commands[8] = {nullptr,  "clear", "copy",      "paste",
                                                "random", nullptr, "randomall", "clearall"};
        if (row == 0) {
            // The stored index over 31 is the trigger value: pattern 5 becomes 4/31. The selector
            // is set at once, as well as through the parameter.
            if (patternSelector)
                patternSelector->setValue(float(n) / 31.f);
            setParam(kPatternTrigger, n / 31.0);
        } else if (row == 5) {
            // If an import dialog is already open, requestImportDialog keeps that dialog's
            // pattern, not n.
            requestImportDialog(n, importWithParams);
        } else if (row >= 1 && row <= 7) {
            sendPatternCommand(commands[row], n);
        }
    }
    // Every row hides the menu, including one that did nothing.
    menu->setVisible(false);
}

CMouseEventResult BrakmorEditor::onMouseDown(CFrame*, const CPoint& where, const CButtonState&)
{
    // Lists close on any press outside them, and the press still reaches its target.
    for (DropDown* list : {distoList, patternSyncList}) {
        if (list && !list->getViewSize().pointInside(where))
            list->closeList(0);
    }
    // One open menu closes per press outside it, and that press goes no further.
    for (Menu* menu : {distoMenu, importMenu, exportMenu, randomMenu, patternMenu}) {
        // Only the first visible menu in this order closes. Returning handled keeps the press from
        // reaching the control beneath it.
        if (menu && menu->isVisible() && !menu->hitTest(where)) {
            menu->setVisible(false);
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    }
    return kMouseEventNotHandled;
}

// The pointers are cleared without deleting anything.
void BrakmorEditor::forgetMenus()
{
    // The frame owns the menus; a new frame starts without them.
    distoMenu = randomMenu = importMenu = exportMenu = patternMenu = nullptr;
}
