// The pattern browser in a real window on a private X server: a click on the name panel opens
// the menu of the pattern folder, a submenu opens under the pointer, and a choice loads it.
#include "ScopedEnv.h"
#include "EditorFixture.h"
#include "X11Fixture.h"

#include "PatternFileFixtures.h"
#include "TempFolder.h"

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

class PatternBrowserWindow : public X11Fixture {
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dataHome.emplace("XDG_DATA_HOME", folder.path().c_str());
        const fs::path patterns = fs::path(folder.path()) / "Veldrinax/Brakmor/Patterns";
        for (const char* name : {"Acid Rain", "Bassline 7", "Deep Night"})
            writeFile(patterns / (std::string(name) + ".303"), ownPattern(name));
        writeFile(patterns / "Classics/Squelch.pat", kAbl2);
        writeFile(patterns / "Classics/Rubber.pat", kAbl2);

        auto owned = std::make_unique<RecordingLink>();
        link = owned.get();
        editor = std::make_unique<BrakmorEditor>(std::move(owned));
        forwarder.link = link;
        parent = client->makeWindow(0, 0, BrakmorEditor::kWidth, BrakmorEditor::kHeight);
        ASSERT_TRUE(editor->open(reinterpret_cast<void*>(parent), VSTGUI::PlatformType::kX11EmbedWindowID, &forwarder));
        ASSERT_TRUE(runUntil([&] { return client->children(parent).size() == 1; }));
        window = client->children(parent)[0];
        // The editor has drawn once its background is there.
        ASSERT_TRUE(runUntil([&] { return client->grab(window).at(905, 605).red > 150; }, 5000));
        runFor(200);
    }
    void TearDown() override
    {
        editor.reset();
        dataHome.reset();
        X11Fixture::TearDown();
    }
    void moveTo(int x, int y)
    {
        int ox = 0, oy = 0;
        client->origin(window, ox, oy);
        client->moveTo(ox + x, oy + y);
    }

    TempFolder folder;
    std::optional<ScopedEnv> dataHome;
    RecordingLink* link = nullptr;
    GestureForwarder forwarder;
    std::unique_ptr<BrakmorEditor> editor;
    XID parent = 0;
    XID window = 0;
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
    EXPECT_EQ(editor->patternFileIndex, 0);
}

} // namespace brakmor::test
