// The pattern browser: what the menu and the list show of a pattern folder, choosing from the
// menu, and the forward and backward buttons.
#include "ScopedEnv.h"
#include "EditorFixture.h"
#include "ImportChoiceScope.h"

#include "COptionMenu.h"
#include "MenuOverlay.h"
#include "PatternBrowserMenu.h"
#include "PatternFileFixtures.h"
#include "PushButton.h"
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace brakmor::test {

namespace fs = std::filesystem;

namespace {

// "a, Sub[x, y], b": titles in menu order, submenus in brackets.
std::string describe(const VSTGUI::COptionMenu* menu)
{
    // Builds the text recursively: each entry's title, with ", " before every entry but the first,
    // and a submenu's own description in brackets right after its title. A menu with no entries
    // gives "".
    std::string out;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        const VSTGUI::CMenuItem* item = menu->getEntry(i);
        if (i > 0)
            out += ", ";
        out += item->getTitle();
        if (item->getSubmenu())
            out += "[" + describe(item->getSubmenu()) + "]";
    }
    return out;
}

// Midpoint of both axes, for example (10, 20, 30, 60) gives (20, 40).
VSTGUI::CPoint centre_of(const VSTGUI::CRect& r)
{
    return VSTGUI::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace

// Points the data home and documents folders into a temporary folder, so both pattern folders lie
// under root(). SetUp deliberately leaves the editor unstarted, so a test can build its folders
// first and then call start().
class PatternBrowserTest : public EditorTest {
protected:
    void SetUp() override
    {
        // TMPDIR is held in a ScopedEnv as well, because the drag test below changes it with
        // setenv.
        dataHome.emplace("XDG_DATA_HOME", (root() / "data").c_str());
        documentsDir.emplace("XDG_DOCUMENTS_DIR", (root() / "Documents").c_str());
        tmpDir.emplace("TMPDIR");
    }
    void TearDown() override
    {
        // The editor goes down first, and the variables are then put back in the reverse order of
        // their setting.
        EditorTest::TearDown();
        tmpDir.reset();
        documentsDir.reset();
        dataHome.reset();
    }
    // The editor object and its window come after the folders are made.
    void start() { EditorTest::SetUp(); }

    // Every listed path is made relative to this, which is why expected entries begin with
    // "data/".
    fs::path root() const { return fs::path(folder.path()); }
    fs::path local() const { return root() / "data/Veldrinax/Brakmor/Patterns"; }
    fs::path documents() const { return root() / "Documents/Veldrinax/Brakmor/Patterns"; }

    // A folder with every kind of entry the browser must sort out.
    void buildTree(const fs::path& p)
    {
        // Of all entries built below, only a.303, b.pat, Ärger.pat, my.bass.303 and Zed.phptr are
        // expected in the menu and the list.
        writeFile(p / "a.303", ownPattern("A"));
        writeFile(p / "Bassline/b.pat", kAbl2);
        fs::create_directories(p / "Empty");
        writeFile(p / "Empty/readme.txt", "not a pattern");
        // An upper-case extension: absent from the expected menu and list.
        writeFile(p / "x.PAT", kAbl2);
        // Entries starting with a dot, like those in any __MACOSX folder, appear in neither
        // expectation.
        writeFile(p / ".hidden.303", ownPattern("Hidden"));
        writeFile(p / ".secret/s.303", ownPattern("S"));
        writeFile(p / "__MACOSX/c.303", ownPattern("C"));
        writeFile(p / "__macosx/c.303", ownPattern("C"));
        writeFile(p / "my.bass.303", ownPattern("My"));
        writeFile(p / "Zed.phptr", "<Pattern application=\"Phoscyon\" length=\"16\"/>");
        writeFile(p / "büro/Ärger.pat", kAbl2);
        // A link back to the folder itself; no entry comes from it, so the walk does not go round
        // through it.
        fs::create_directory_symlink(p, p / "loop");
        fs::create_symlink(p / "a.303", p / "link.303");
        // Twelve nested "d" folders; deep.303 is not in the expected list, so a file this far down
        // is left out.
        fs::path deep = p;
        for (int i = 0; i < 12; ++i)
            deep /= "d";
        writeFile(deep / "deep.303", ownPattern("Deep"));
    }
    // Turns the editor's list into paths relative to root(), keeping the list's order.
    std::vector<std::string> listed() const
    {
        std::vector<std::string> out;
        for (const std::string& f : editor->getPatternFiles())
            out.push_back(fs::path(f).lexically_relative(root()).string());
        return out;
    }
    // Walks the log from its newest entry back and returns the first one starting with "binary
    // PatternImport" (rfind at position 0 is a prefix test). It returns "" when nothing was
    // imported.
    std::string lastImport() const
    {
        for (auto it = link->log.rbegin(); it != link->log.rend(); ++it)
            if (it->rfind("binary PatternImport", 0) == 0)
                return *it;
        return "";
    }
    // Returns the first MenuOverlay among the frame's direct children, or nullptr when no menu is
    // open.
    VSTGUI::MenuOverlay* overlay() const
    {
        VSTGUI::CFrame* frame = editor->getFrame();
        for (uint32_t i = 0; i < frame->getNbViews(); ++i)
            if (auto* o = dynamic_cast<VSTGUI::MenuOverlay*>(frame->getView(i)))
                return o;
        return nullptr;
    }

    // Declared before the ScopedEnv members, so it is destroyed after them.
    TempFolder folder;
    std::optional<ScopedEnv> dataHome, documentsDir, tmpDir;
};

TEST_F(PatternBrowserTest, MenuAndListShowOnlyPatternFilesSortedWithoutRegardToCase)
{
    buildTree(local());
    start();
    ASSERT_NE(parts().patternBrowserMenu(), nullptr);
    // Menu titles lose only the last extension ("my.bass.303" shows "my.bass"). Folders sort in
    // among files by name, ignoring case.
    EXPECT_EQ(describe(parts().patternBrowserMenu()), "a, Bassline[b], büro[Ärger], my.bass, Zed");
    const std::string base = "data/Veldrinax/Brakmor/Patterns/";
    // The list, unlike the menu, puts the top folder's files before those in subfolders.
    EXPECT_EQ(listed(), (std::vector<std::string>{base + "a.303", base + "my.bass.303", base + "Zed.phptr",
                                                  base + "Bassline/b.pat", base + "büro/Ärger.pat"}));
    // -1 means nothing has been loaded yet.
    EXPECT_EQ(editor->getPatternFileIndex(), -1);
}

TEST_F(PatternBrowserTest, ForwardAndBackwardStepThroughTheListAndWrapAround)
{
    writeFile(local() / "a.303", ownPattern("A"));
    writeFile(local() / "b.303", ownPattern("B"));
    writeFile(local() / "c.303", ownPattern("C"));
    start();
    // Browsed while a menu's choice for pattern 7 is held.
    ImportChoiceScope menuChoice(*editor, 6, false);

    // From -1 a step back goes to the last index, 2, which is C.
    editor->loadPreviousPatternFile();
    EXPECT_EQ(editor->getPatternFileIndex(), 2) << "the first step back loads the last file";
    EXPECT_EQ(lastImport(), "binary PatternImport -1 C");
    // The newest log entry is a parameter edit, sent after the import.
    EXPECT_NE(link->log.back().find("param 34 "), std::string::npos) << "loaded with its sound";

    // From index 2 a step forward wraps to 0: A, then B, C and A again.
    const char* forwards[] = {"A", "B", "C", "A"};
    for (const char* name : forwards) {
        editor->loadNextPatternFile();
        EXPECT_EQ(lastImport(), std::string("binary PatternImport -1 ") + name);
    }
    // Browsing keeps the held target (index 6, pattern 7) and does not switch on import with
    // parameters.
    EXPECT_EQ(editor->getImportTarget(), 6);
    EXPECT_FALSE(editor->importsWithParams());

    // The buttons on the window do the same.
    link->log.clear();
    // After the loop the list stands on A, so forward gives B and backward gives A again.
    window->click(centre(parts().forwardButton()));
    EXPECT_EQ(lastImport(), "binary PatternImport -1 B");
    window->click(centre(parts().backwardButton()));
    EXPECT_EQ(lastImport(), "binary PatternImport -1 A");
}

TEST_F(PatternBrowserTest, AChoiceInTheMenuLoadsTheFileAndMovesTheListThere)
{
    buildTree(local());
    start();
    link->log.clear();
    // A click on the name panel opens the menu.
    window->click(VSTGUI::CPoint(200, 34));
    VSTGUI::MenuOverlay* o = overlay();
    ASSERT_NE(o, nullptr);
    // Rectangles are indexed (level, row). Row 1 of the top level is Bassline, and hovering it
    // opens its submenu as the second level.
    window->mouseMoved(centre_of(o->entryRect(0, 1)));
    ASSERT_EQ(o->openLevels(), 2u);
    window->render();
    fs::create_directories(BRAKMOR_TEST_OUTPUT);
    EXPECT_TRUE(window->writePNG(std::string(BRAKMOR_TEST_OUTPUT) + "/pattern-browser-menu.png"));
    // Row 0 of the submenu is b, which is index 3 in the list (a, my.bass, Zed, b, Ärger); the
    // next step after it is index 4.
    window->click(centre_of(o->entryRect(1, 0)));
    EXPECT_EQ(lastImport(), "binary PatternImport -1 b");
    EXPECT_EQ(editor->getPatternFileIndex(), 3);
    editor->loadNextPatternFile();
    EXPECT_EQ(lastImport(), "binary PatternImport -1 Ärger");

    // "a" at the top: the next file is the one after it in the list, not in the menu.
    window->click(VSTGUI::CPoint(200, 34));
    ASSERT_NE(overlay(), nullptr);
    // Choosing "a" puts the list at 0, so the next file is my.bass, not Bassline as the menu order
    // would give.
    window->click(centre_of(overlay()->entryRect(0, 0)));
    EXPECT_EQ(lastImport(), "binary PatternImport -1 A");
    EXPECT_EQ(editor->getPatternFileIndex(), 0);
    editor->loadNextPatternFile();
    EXPECT_EQ(lastImport(), "binary PatternImport -1 My");
}

TEST_F(PatternBrowserTest, TheDocumentsFolderStandsInForAMissingOrEmptyLocalFolder)
{
    // Only the documents folder has a pattern; no local folder exists yet.
    writeFile(documents() / "doc.303", ownPattern("Doc"));
    {
        SCOPED_TRACE("no local folder");
        start();
        EXPECT_EQ(describe(parts().patternBrowserMenu()), "doc");
        EXPECT_EQ(editor->getPatternFiles().size(), 1u);
        // Closing the editor keeps the folders, so the next start() sees the same tree.
        editor.reset(); // closed; the folders stay for the next start
    }
    {
        SCOPED_TRACE("an empty local folder");
        fs::create_directories(local());
        start();
        // The menu now shows the empty local folder, while the list still falls back to the
        // documents file.
        EXPECT_EQ(describe(parts().patternBrowserMenu()), "");
        ASSERT_EQ(editor->getPatternFiles().size(), 1u);
        EXPECT_EQ(fs::path(editor->getPatternFiles()[0]).filename(), "doc.303");
    }
    // Nothing anywhere: nothing to step through.
    fs::remove_all(root() / "Documents");
    fs::remove_all(root() / "data");
    editor->buildPatternFileList();
    link->log.clear();
    editor->loadNextPatternFile();
    editor->loadPreviousPatternFile();
    EXPECT_TRUE(link->log.empty());
}

TEST_F(PatternBrowserTest, APressThatMovesOnTheNamePanelDragsThePatternOutInsteadOfOpeningTheMenu)
{
    writeFile(local() / "a.303", ownPattern("A"));
    ::setenv("TMPDIR", folder.path().c_str(), 1);
    start();
    link->writeExports = true;
    // The drag moves from the name panel's point in four steps. Exactly one drag is expected, with
    // no menu opened and no import.
    window->drag(VSTGUI::CPoint(200, 34), VSTGUI::CPoint(240, 60), 4);
    ASSERT_EQ(window->getDrags().size(), 1u);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(lastImport(), "");
}

} // namespace brakmor::test
