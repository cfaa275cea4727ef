// The editor's five pop-up menus on the headless frame: where each opens at every zoom, what each
// row does, hiding on the fake clock, and how presses outside open menus and lists are handled.
#include "Button.h"
#include "DropDown.h"
#include "EditorFixture.h"
#include "HeadlessClock.h"
#include "Menu.h"
#include "PatternSelector3.h"
#include "PushButton.h"

#include <functional>

using namespace VSTGUI;

namespace brakmor::test {
namespace {

using Log = std::vector<std::string>;

// Counts the dialog calls that the import and export code answers.
struct DialogEditor : BrakmorEditor {
    using BrakmorEditor::BrakmorEditor;
    // Records which import the editor would open: the first number is importsWithParams() and the
    // second getImportTarget(), so "import 1 6" is an import with params into the pattern at index
    // 6.
    void openImportDialog() override
    {
        dialogs.push_back("import " + std::to_string(importsWithParams()) + " " + std::to_string(getImportTarget()));
    }
    // The export menu's row index arrives here as the type, so row 5 is logged as "export 5".
    void openExportDialog(int32_t type) override { dialogs.push_back("export " + std::to_string(type)); }
    // Filled by the two overrides and cleared by the row test before each click, so it holds only
    // what one row asked for.
    Log dialogs;
};

// Builds its own editor around a DialogEditor, so that dialog requests are logged instead of
// shown.
class EditorMenus : public EditorTest {
protected:
    void SetUp() override
    {
        // The link's params are set before openEditor, so the editor opens reading them.
        auto owned = std::make_unique<RecordingLink>();
        // A raw pointer is kept before the link's ownership moves into the editor, and the
        // editor's owner keeps it alive for the test.
        link = owned.get();
        link->params[kSyncType] = 1.0 / 3.0;
        link->params[kNbStep] = 15.0 / 63.0;
        dialogEditor = new DialogEditor(std::move(owned));
        // The editor takes ownership; dialogEditor stays a plain pointer to the same object for
        // reading its log.
        editor.reset(dialogEditor);
        forwarder.link = link;
        openEditor();
    }
    // Zooms the frame and keeps z equal to it, so win() can turn view pixels into window pixels.
    void zoom(double factor)
    {
        editor->getFrame()->setZoom(factor);
        z = factor;
    }
    // At zoom 1.5, view point (325, 120) becomes window point (487.5, 180).
    CPoint win(CPoint p) const { return CPoint(p.x * z, p.y * z); }
    void rightClick(CPoint p) { window->click(win(p), kRButton); }
    // The centre of row i of a menu, in view pixels.
    static CPoint rowCentre(const Menu* m, int row)
    {
        const CRect& r = m->getViewSize();
        // Rows are 20 pixels high below a 2-pixel top inset: for a Disto menu at (325, 120, 425,
        // 228), row 1's centre is (375, 120 + 2 + 20 + 10 = 152).
        return CPoint(r.left + r.getWidth() / 2, r.top + 2 + 20 * row + 10);
    }

    DialogEditor* dialogEditor = nullptr;
    double z = 1.0;
};

struct Opening {
    const char* name;
    CPoint click; // where the right button goes down, view pixels
    std::function<Menu*(BrakmorEditor&)> menu;
    // Expected in view pixels, and the same at every zoom: Disto and Pattern open down and right
    // of the click, Random up and left of it, Import and Export up and right.
    CRect place;
    Log rows;
};

TEST_F(EditorMenus, EachMenuOpensAtItsPlaceWithItsRowsAtEveryZoom)
{
    const std::vector<Opening> cases = {
        {"Disto",
         CPoint(325, 120),
         [](BrakmorEditor& e) { return EditorParts(e).menu("Disto"); },
         CRect(325, 120, 425, 228),
         {"Overdrive", "ClipInferno", "Valve", "UltraCrunch", "BitReducer"}},
        {"Random",
         CPoint(815, 570),
         [](BrakmorEditor& e) { return EditorParts(e).menu("Random"); },
         CRect(675, 445, 815, 570),
         {"random", "random notes", "random slides", "random accents", "random params", "random ALL"}},
        {"Import",
         CPoint(445, 570),
         [](BrakmorEditor& e) { return EditorParts(e).menu("Import"); },
         CRect(445, 505, 625, 570),
         {"import pattern notes only", "import pattern + params", "import bank"}},
        {"Export",
         CPoint(505, 570),
         [](BrakmorEditor& e) { return EditorParts(e).menu("Export"); },
         CRect(505, 445, 665, 570),
         {"export pattern", "export ABL2 pattern", "export ABL3 pattern", "export Phoscyon pattern",
          "export MIDI pattern", "export Bank"}},
        // Pattern 7, near the bottom would not matter here: the selector is high up.
        {"Pattern",
         CPoint(109, 187),
         [](BrakmorEditor& e) { return EditorParts(e).menu("Pattern"); },
         CRect(109, 187, 249, 352),
         {"pattern 7", "clear", "copy", "paste", "random", "import", "random ALL patterns", "clear ALL patterns"}},
    };
    for (double zf : {0.75, 1.0, 1.5, 2.0}) {
        // Reopening gives each zoom a fresh set of menus, and the zoom is applied after the open.
        editor->close();
        openEditor();
        zoom(zf);
        for (const Opening& c : cases) {
            rightClick(c.click);
            Menu* m = c.menu(*editor);
            ASSERT_NE(m, nullptr) << c.name << " at " << zf;
            EXPECT_TRUE(m->isVisible()) << c.name;
            EXPECT_EQ(m->getName(), c.name);
            EXPECT_EQ(m->getViewSize(), c.place) << c.name << " at zoom " << zf;
            EXPECT_EQ(m->getFontColor(), CColor(220, 220, 220, 255));
            Log rows;
            for (int32_t i = 0; i < m->getCount(); ++i)
                rows.push_back(m->getEntry(i).text);
            EXPECT_EQ(rows, c.rows) << c.name;
            // A press outside closes it before the next one opens.
            window->click(win(CPoint(5, 5)));
            EXPECT_FALSE(m->isVisible()) << c.name;
        }
        // Covers all five openings at this zoom together; the log is then cleared for the next
        // zoom.
        EXPECT_TRUE(link->log.empty()) << "opening menus sends nothing";
        link->log.clear();
    }
}

// Where each menu lands for a click near the frame's edges: the Disto and Pattern menus keep the
// reach of their rows inside, the other three are placed without a check.
struct EdgeOpening {
    const char* name;
    CPoint click;
    std::function<Menu*(BrakmorEditor&, CPoint)> show;
    CRect place;
};

TEST_F(EditorMenus, MenusNearTheEdgeArePulledIntoTheViewAtEveryZoom)
{
    auto disto = [](BrakmorEditor& e, CPoint p) {
        e.showDistoMenu(kDisto, p);
        return EditorParts(e).menu("Disto");
    };
    auto pattern = [](BrakmorEditor& e, CPoint p) {
        e.showPatternMenu(3, p);
        return EditorParts(e).menu("Pattern");
    };
    auto random = [](BrakmorEditor& e, CPoint p) {
        e.showRandomMenu(0, p);
        return EditorParts(e).menu("Random");
    };
    auto import = [](BrakmorEditor& e, CPoint p) {
        e.showImportMenu(0, p);
        return EditorParts(e).menu("Import");
    };
    auto exporting = [](BrakmorEditor& e, CPoint p) {
        e.showExportMenu(0, p);
        return EditorParts(e).menu("Export");
    };
    // The numbers put the limits at 910 on the right and 610 at the bottom: the Disto top is 610 −
    // 5 × 20 = 510 and the Pattern top 610 − 8 × 20 = 450; Random, Import and Export cross the
    // edges unchanged.
    const std::vector<EdgeOpening> cases = {
        // 20 pixels from the right edge: the 100-pixel menu moves 80 further left.
        {"Disto right", CPoint(890, 300), disto, CRect(810, 300, 910, 408)},
        // Near the bottom the reach of the rows (100), not the menu's height, is kept inside.
        {"Disto bottom", CPoint(100, 560), disto, CRect(100, 510, 200, 618)},
        {"Disto corner", CPoint(900, 600), disto, CRect(810, 510, 910, 618)},
        {"Pattern right", CPoint(880, 300), pattern, CRect(770, 300, 910, 465)},
        {"Pattern bottom", CPoint(20, 500), pattern, CRect(20, 450, 160, 615)},
        {"Pattern inside", CPoint(20, 30), pattern, CRect(20, 30, 160, 195)},
        {"Random top left", CPoint(60, 100), random, CRect(-80, -25, 60, 100)},
        {"Import bottom right", CPoint(850, 600), import, CRect(850, 535, 1030, 600)},
        {"Export top right", CPoint(880, 100), exporting, CRect(880, -25, 1040, 100)},
    };
    for (double zf : {0.75, 1.0, 1.5, 2.0}) {
        for (const EdgeOpening& c : cases) {
            // A fresh editor for every case, so each menu is created at this case's click.
            editor->close();
            openEditor();
            zoom(zf);
            Menu* m = c.show(*editor, c.click);
            ASSERT_NE(m, nullptr) << c.name;
            EXPECT_EQ(m->getViewSize(), c.place) << c.name << " at zoom " << zf;
        }
        // On one editor, the Disto menu keeps the place computed for its first click when it is
        // shown again at another point.
        editor->showDistoMenu(kDisto, CPoint(890, 300));
        parts().menu("Disto")->setVisible(false);
        editor->showDistoMenu(kDisto, CPoint(100, 600));
        EXPECT_EQ(parts().menu("Disto")->getViewSize(), CRect(810, 300, 910, 408)) << "placed once";
        // The Pattern menu is placed anew at each showing: (880, 500) is pulled left to 770 and up
        // to 610 − 160 = 450.
        editor->showPatternMenu(3, CPoint(880, 500));
        EXPECT_EQ(parts().menu("Pattern")->getViewSize(), CRect(770, 450, 910, 615)) << zf;
        editor->showPatternMenu(3, CPoint(20, 30));
        EXPECT_EQ(parts().menu("Pattern")->getViewSize(), CRect(20, 30, 160, 195)) << "follows each click";
    }
}

struct Choice {
    const char* menu;
    int row;
    Log sent;
    Log dialogs;
};

TEST_F(EditorMenus, EachRowDoesItsActionAtEveryZoom)
{
    // Disto and Random rows send row / (rows − 1): Random row 3 of 6 gives 3 / 5 = 0.60, and Disto
    // row 3 of 5 gives 0.75.
    const std::vector<Choice> cases = {
        {"Disto", 0, {"param 23 0.00"}, {}},     {"Disto", 3, {"param 23 0.75"}, {}},
        {"Random", 0, {"param 29 0.00"}, {}},    {"Random", 1, {"param 29 0.20"}, {}},
        {"Random", 3, {"param 29 0.60"}, {}},    {"Import", 0, {}, {"import 0 -1"}},
        {"Import", 1, {}, {"import 1 -1"}},      {"Import", 2, {}, {"import 1 -1"}}, // keeps the earlier choice
        {"Export", 0, {}, {"export 0"}},         {"Export", 5, {}, {"export 5"}},
        {"Pattern", 0, {"param 14 0.19"}, {}},   {"Pattern", 1, {"int clear 6"}, {}},
        {"Pattern", 2, {"int copy 6"}, {}},      {"Pattern", 3, {"int paste 6"}, {}},
        {"Pattern", 4, {"int random 6"}, {}},    {"Pattern", 5, {}, {"import 1 6"}},
        {"Pattern", 6, {"int randomall 6"}, {}}, {"Pattern", 7, {"int clearall 6"}, {}},
    };
    // Right-clicks the menu's button and returns the created menu with that name, or null if none
    // exists.
    auto open = [this](const std::string& name) -> Menu* {
        if (name == "Disto")
            rightClick(CPoint(325, 120));
        else if (name == "Random")
            rightClick(CPoint(815, 570));
        else if (name == "Import")
            rightClick(CPoint(445, 570));
        else if (name == "Export")
            rightClick(CPoint(505, 570));
        else
            rightClick(CPoint(109, 187)); // pattern 7
        // The menus persist through the cases, since the editor is not reopened here.
        for (Menu* m : {parts().menu("Disto"), parts().menu("Random"), parts().menu("Import"), parts().menu("Export"),
                        parts().menu("Pattern")})
            if (m && m->getName() == name)
                return m;
        return nullptr;
    };
    // Import row 2 logs with params because row 1 set it earlier, so the import choice is reset at
    // the end of each zoom round.
    for (double zf : {0.75, 1.0, 1.5, 2.0}) {
        zoom(zf);
        for (const Choice& c : cases) {
            Menu* m = open(c.menu);
            ASSERT_NE(m, nullptr) << c.menu;
            // Cleared after opening, so only the chosen row's effect is compared.
            link->log.clear();
            dialogEditor->dialogs.clear();
            // The pointer hovers the row before pressing it, as a real pointer would.
            window->mouseMoved(win(rowCentre(m, c.row)));
            window->click(win(rowCentre(m, c.row)));
            EXPECT_EQ(link->log, c.sent) << c.menu << " row " << c.row << " zoom " << zf;
            EXPECT_EQ(dialogEditor->dialogs, c.dialogs) << c.menu << " row " << c.row << " zoom " << zf;
            EXPECT_FALSE(m->isVisible()) << c.menu << " row " << c.row;
        }
        // As the end of the dialog leaves it.
        editor->requestImportDialog(-1, false);
    }
}

TEST_F(EditorMenus, RandomParamsAndRandomAllAlsoRandomiseTheSound)
{
    // A fixed draw of 16384 makes the randomised values predictable.
    editor->setRandomSource([] { return 16384; }, [](uint32_t) {});
    editor->showRandomMenu(0, CPoint(815, 570));
    editor->onMenuItemSelected(parts().menu("Random"), 4);
    // Row 4 sets param 29 to 4 / 5 = 0.80, then sends params 3 to 7 at 0.50 and param 1 at 0.00.
    EXPECT_EQ(link->log, (Log{"param 29 0.80", "param 3 0.50", "param 4 0.50", "param 5 0.50", "param 6 0.50",
                              "param 7 0.50", "param 1 0.00"}));
    link->log.clear();
    editor->onMenuItemSelected(parts().menu("Random"), 5);
    ASSERT_FALSE(link->log.empty());
    // Row 5 gives 5 / 5 = 1.00, followed by the same six sound params, seven messages in all.
    EXPECT_EQ(link->log[0], "param 29 1.00");
    EXPECT_EQ(link->log.size(), 7u);
}

TEST_F(EditorMenus, TheDistoMenuChecksTheCurrentType)
{
    link->params[kDistoSelect] = 1.0; // Bit Reducer
    editor->showDistoMenu(kDisto, CPoint(325, 120));
    auto checks = [this] {
        std::vector<bool> out;
        for (int32_t i = 0; i < 5; ++i)
            out.push_back(parts().menu("Disto")->getEntry(i).checked);
        return out;
    };
    // Only the last of the five rows is checked for a select value of 1.0.
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, false, false, true}));
    editor->onMenuItemSelected(parts().menu("Disto"), 1); // Clip Inferno through the link
    // The check marks are read again when the menu is shown, so this second showing reflects the
    // choice sent through the link.
    editor->showDistoMenu(kDisto, CPoint(325, 120));
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, false, false, false}));
    // Saved as an image for a person to look at; the test checks only that it was written.
    window->render();
    EXPECT_TRUE(window->writePNG(BRAKMOR_TEST_OUTPUT "/menu-disto.png"));
}

// All five menus are created at zoom 1.5, so their positions go through win().
TEST_F(EditorMenus, EveryMenuHidesAfterThePointerLeftAndStaysOnReentry)
{
    zoom(1.5);
    editor->showDistoMenu(kDisto, CPoint(325, 120));
    editor->showRandomMenu(0, CPoint(815, 570));
    editor->showImportMenu(0, CPoint(445, 570));
    editor->showExportMenu(0, CPoint(505, 570));
    editor->showPatternMenu(7, CPoint(109, 187));
    const std::vector<Menu*> menus = {parts().menu("Disto"), parts().menu("Random"), parts().menu("Import"),
                                      parts().menu("Export"), parts().menu("Pattern")};
    for (Menu* m : menus) {
        // One at a time: the import and export menus overlap.
        for (Menu* other : menus)
            other->setVisible(other == m);
        const CPoint inside = rowCentre(m, 1);
        // Four view pixels above and left of the menu's top-left corner.
        const CPoint outside(m->getViewSize().left - 4, m->getViewSize().top - 4);
        window->mouseMoved(win(inside));
        window->mouseMoved(win(outside));
        // Returning within 200 ms cancels the hide, and 400 ms more still leaves the menu shown.
        HeadlessClock::advance(200);
        window->mouseMoved(win(inside));
        HeadlessClock::advance(400);
        EXPECT_TRUE(m->isVisible()) << m->getName();
        window->mouseMoved(win(outside));
        // After the pointer leaves again, 300 ms is enough for the menu to hide.
        HeadlessClock::advance(300);
        EXPECT_FALSE(m->isVisible()) << m->getName();
    }
    EXPECT_TRUE(link->log.empty());
}

TEST_F(EditorMenus, APressOutsideHidesOnlyTheFirstOpenMenuAndGoesNoFurther)
{
    // Opened in the reverse of the closing order, none over the step button.
    editor->showPatternMenu(7, CPoint(109, 187));
    editor->showRandomMenu(0, CPoint(815, 570));
    editor->showExportMenu(0, CPoint(505, 570));
    editor->showImportMenu(0, CPoint(445, 570));
    editor->showDistoMenu(kDisto, CPoint(325, 120));
    const std::vector<std::pair<const char*, Menu*>> closingOrder = {
        {"Disto", parts().menu("Disto")},   {"Import", parts().menu("Import")},   {"Export", parts().menu("Export")},
        {"Random", parts().menu("Random")}, {"Pattern", parts().menu("Pattern")},
    };
    link->log.clear();
    const CPoint step = centre(parts().stepButton(2));
    // Press n hides exactly the n-th menu in closingOrder: after the first press only Disto is
    // hidden, and the other four stay open.
    for (size_t press = 0; press < closingOrder.size(); ++press) {
        window->click(step);
        for (size_t k = 0; k < closingOrder.size(); ++k)
            EXPECT_EQ(closingOrder[k].second->isVisible(), k > press)
                << closingOrder[k].first << " after press " << press + 1;
    }
    // All five presses were taken by the menus.
    EXPECT_TRUE(link->log.empty()) << "the step button never saw the presses";
    // With no menu open the press reaches the button.
    window->click(step);
    EXPECT_EQ(link->log, (Log{"binary SetStep 2 1"}));
}

TEST_F(EditorMenus, APressOutsideAnOpenListClosesItAndStillReachesItsTarget)
{
    DropDown* list = parts().patternSyncList();
    // Opens the list with a click on its centre, in window pixels at zoom 1.
    window->click(centre(list));
    ASSERT_TRUE(list->isOpen());
    link->log.clear();
    // A single press both closes the list and sets step 0, while the list's selection stays at 0.
    window->click(centre(parts().stepButton(0)));
    EXPECT_FALSE(list->isOpen());
    EXPECT_EQ(link->log, (Log{"binary SetStep 0 1"}));
    EXPECT_EQ(list->getSelected(), 0);
}

TEST_F(EditorMenus, ReopeningTheEditorStartsWithoutMenus)
{
    editor->showDistoMenu(kDisto, CPoint(325, 120));
    // Closing the editor drops its menus, so the lookup finds none until a menu is shown again.
    editor->close();
    EXPECT_EQ(parts().menu("Disto"), nullptr);
    openEditor();
    editor->showDistoMenu(kDisto, CPoint(325, 120));
    ASSERT_NE(parts().menu("Disto"), nullptr);
    EXPECT_TRUE(parts().menu("Disto")->isVisible());
}

} // namespace
} // namespace brakmor::test
