// The note at the foot of the editor: what failed of the user's files, wrapped to the window
// at every view size; a file dialog that cannot show says so there.
#include "ScopedEnv.h"
#include "EditorFixture.h"

#include "CDrawContext.h"
#include "CNewFileSelector.h"
#include "HeadlessClock.h"
#include "PatternFileFixtures.h"
#include "TempFolder.h"
#include "WindowNote.h"

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace brakmor::test {

namespace fs = std::filesystem;
using VSTGUI::CNewFileSelector;
using VSTGUI::HeadlessClock;

namespace {

// A line's width as drawn at this zoom.
double widthAt(double zoom, const std::string& line)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, zoom, zoom);
    double width = 0;
    {
        VSTGUI::CDrawContext context(cr, zoom);
        context.setFont(VSTGUI::kNormalFont);
        width = context.getStringWidth(line.c_str());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return width;
}

} // namespace

class EditorNotesTest : public EditorTest {
protected:
    void TearDown() override
    {
        EditorTest::TearDown();
        CNewFileSelector::setChooser("", CNewFileSelector::Chooser::Zenity);
    }
    std::vector<std::string> noteLines() const
    {
        const WindowNote* note = editor->getNote();
        return note ? note->getLines() : std::vector<std::string>{};
    }
    std::string logText() const
    {
        std::string all;
        for (const std::string& l : link->log)
            all += l + "\n";
        return all;
    }
    TempFolder files;
};

// The start note of a user whose home has a long name: every line within the note at every
// view size, no word lost, and no text in the note's right margin.
TEST_F(EditorNotesTest, ALongNoteWrapsWithinTheWindowAtEveryViewSize)
{
    const std::string home = "/home/" + std::string(62, 'h');
    ASSERT_EQ(home.size(), 68u);
    const std::string kept = home + "/.config/Veldrinax/Brakmor/programstate.bin";
    const std::string said = "The kept state in " + kept + " could not be read; the program started afresh.";
    editor->showNote(BrakmorEditor::NoteKind::kStart, {said + "\nThe file is kept as " + kept + ".unreadable."});
    const WindowNote* note = editor->getNote();
    ASSERT_NE(note, nullptr);
    const std::vector<std::string> lines = note->getLines();
    ASSERT_GT(lines.size(), 3u) << "wrapped";
    std::string joined;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        joined += lines[i] + (lines[i].empty() || lines[i].back() == '/' ? "" : " ");
    std::string expected = said + " The file is kept as " + kept + ".unreadable. ";
    // A path broken after a '/' joins without a space.
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(lines.back(), "(Click this note to close it.)");

    fs::create_directories(BRAKMOR_TEST_OUTPUT);
    for (const double zoom : {0.75, 1.0, 1.5, 2.0}) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(editor->getFrame()->setZoom(zoom));
        for (const std::string& line : lines)
            EXPECT_LE(widthAt(zoom, line), note->lineRoom()) << line;
        window->render();
        const VSTGUI::CRect r = note->getViewSize();
        int textInMargin = 0;
        for (int y = int((r.top + 4) * zoom); y < int((r.bottom - 4) * zoom); ++y)
            for (int x = int((r.right - 15) * zoom); x < int((r.right - 3) * zoom); ++x)
                textInMargin += window->getPixel(x, y).red > 150;
        EXPECT_EQ(textInMargin, 0);
        EXPECT_TRUE(window->writePNG(BRAKMOR_TEST_OUTPUT "/note-wrapped-" + std::to_string(int(zoom * 100)) + ".png"));
    }
}

// Without zenity or kdialog the IMPORT and EXPORT buttons showed nothing at all.
TEST_F(EditorNotesTest, NoFileDialogToShowIsToldInTheNote)
{
    const std::string empty = files.path() + "/bin";
    fs::create_directories(empty);
    ScopedEnv path("PATH", empty.c_str());
    CNewFileSelector::setChooser("", CNewFileSelector::Chooser::Zenity);
    for (const bool import : {true, false}) {
        SCOPED_TRACE(import ? "import" : "export");
        if (import)
            editor->importButtonPressed();
        else
            editor->exportButtonPressed();
        ASSERT_NO_FATAL_FAILURE(waitForDialogs());
        EXPECT_EQ(noteLines(), (std::vector<std::string>{"No file dialog can be shown: install zenity or kdialog.",
                                                         "(Click this note to close it.)"}));
    }
    window->click(VSTGUI::CPoint(450, 600));
    EXPECT_EQ(editor->getNote(), nullptr) << "a click closes it";
}

// An import that loads nothing says which file and why; one that loads takes the note away.
TEST_F(EditorNotesTest, AnImportThatLoadsNothingLeavesANoteUntilOneLoads)
{
    const std::string broken = files.path() + "/broken.303", gone = files.path() + "/gone.pat",
                      script = files.path() + "/chooser";
    std::ofstream(broken) << "not a pattern";
    auto chooserAnswers = [&](const std::string& answer) {
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' '" << answer << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        CNewFileSelector::setChooser(script, CNewFileSelector::Chooser::Zenity);
    };
    const struct {
        std::string file, said;
    } cases[] = {
        {broken, "\"broken.303\" was not loaded: Brakmor could not read it."},
        {gone, "\"gone.pat\" was not loaded: the file does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        chooserAnswers(c.file);
        editor->importButtonPressed();
        ASSERT_NO_FATAL_FAILURE(waitForDialogs());
        EXPECT_EQ(noteLines(), (std::vector<std::string>{c.said, "(Click this note to close it.)"}));
        EXPECT_EQ(logText().find("PatternImport"), std::string::npos) << "nothing was sent";
    }
    writeFile(files.path() + "/good.303", ownPattern("Good"));
    chooserAnswers(files.path() + "/good.303");
    editor->importButtonPressed();
    ASSERT_NO_FATAL_FAILURE(waitForDialogs());
    EXPECT_NE(logText().find("PatternImport"), std::string::npos);
    EXPECT_EQ(editor->getNote(), nullptr);
}

} // namespace brakmor::test
