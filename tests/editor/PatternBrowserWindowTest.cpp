// The pattern browser in a real window on a private X server: a click on the name panel opens
// the menu of the pattern folder, a submenu opens under the pointer, and a choice loads it.
#include "EditorWindowFixture.h"
#include "PatternFileFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace brakmor::test {

namespace fs = std::filesystem;

namespace {

bool differs(const VSTGUI::CColor& a, const VSTGUI::CColor& b)
{
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 24;
}

} // namespace

class PatternBrowserWindow : public EditorWindowFixture {
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const fs::path patterns = fs::path(folder.path()) / "Veldrinax/Brakmor/Patterns";
        for (const char* name : {"Acid Rain", "Bassline 7", "Deep Night"})
            writeFile(patterns / (std::string(name) + ".303"), ownPattern(name));
        writeFile(patterns / "Classics/Squelch.pat", kAbl2);
        writeFile(patterns / "Classics/Rubber.pat", kAbl2);
        openEditor();
    }
};

TEST_F(PatternBrowserWindow, AClickOnTheNamePanelOpensTheFolderAsAMenu)
{
    const Screenshot before = client->grab(window);
    moveTo(200, 34);
    client->press();
    client->release();
    // The menu opens under the panel: its first row lies below the name.
    ASSERT_TRUE(runUntil([&] { return differs(client->grab(window).at(140, 62), before.at(140, 62)); }))
        << "no menu below the name panel";
    // Rows of 20 pixels: Acid Rain, Bassline 7, Classics (a submenu), Deep Night.
    moveTo(160, 52 + 2 * 20 + 10);
    runFor(300);
    const Screenshot open = client->grab(window);
    open.writePNG(outputPath("pattern-browser-menu-x11.png"));

    // The chosen file goes into the current pattern.
    moveTo(160, 52 + 0 * 20 + 10);
    runFor(200);
    client->press();
    client->release();
    ASSERT_TRUE(runUntil([&] {
        for (const std::string& l : link->log)
            if (l == "binary PatternImport -1 Acid Rain")
                return true;
        return false;
    })) << "see pattern-browser-menu-x11.png";
    EXPECT_EQ(editor->getPatternFileIndex(), 0);
}

} // namespace brakmor::test
