// Import and export from the editor: the file dialogs (a scripted chooser stands in for the
// real one), bank files, files dropped on the editor and the drag of the pattern out.
#include "ScopedEnv.h"
#include "EditorFixture.h"
#include "ImportChoiceScope.h"

#include "CDropSource.h"
#include "CNewFileSelector.h"
#include "Displays.h"
#include "HeadlessClock.h"
#include "PatternFileFixtures.h"
#include "PushButton.h"
#include "TempFolder.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace brakmor::test {

namespace fs = std::filesystem;
using VSTGUI::CNewFileSelector;
using VSTGUI::HeadlessClock;

namespace {

// Reads the whole file as bytes. A missing file gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a pattern in the editor's own format named "Acid", which the import messages below echo.
void writeOwnPattern(const std::string& path)
{
    writeFile(path, ownPattern("Acid"));
}

// A one-step pattern in the Phoscyon format, named "Ph", which its import message echoes.
const char* const kPhoscyon = "<Pattern application=\"Phoscyon\" name=\"Ph\" length=\"16\">"
                              "<Step note=\"5\" octaveUp=\"0\" octaveDown=\"0\" gate=\"1\" accent=\"0\" slide=\"0\"/>"
                              "</Pattern>";

// Builds a bank file: the header bytes as given, followed by each float's four raw bytes in host
// order. For example, {1, 3} and three floats make 2 + 12 = 14 bytes.
std::string bytesOf(std::initializer_list<uint8_t> head, std::initializer_list<float> values)
{
    std::string out(head.begin(), head.end());
    for (float v : values) {
        char b[4];
        std::memcpy(b, &v, 4); // little-endian machine
        out.append(b, 4);
    }
    return out;
}

} // namespace

class ImportExportTest : public EditorTest {
protected:
    // The chooser is reset after the base teardown, so a script path set by one test never reaches
    // the next.
    void TearDown() override
    {
        EditorTest::TearDown();
        CNewFileSelector::setChooser("", CNewFileSelector::Chooser::Zenity);
    }
    // The next dialog records its arguments, prints `answer` and exits with `code`.
    void chooserAnswers(const std::string& answer, int code = 0)
    {
        const std::string script = files.path() + "/chooser";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << files.path()
                              << "/args'\nprintf '%s' '" << answer << "'\nexit " << code << "\n";
        // The script must be executable for the selector to run it.
        fs::permissions(script, fs::perms::owner_all);
        CNewFileSelector::setChooser(script, CNewFileSelector::Chooser::Zenity);
    }
    // Only the arguments of the last dialog remain, because each run overwrites "args".
    std::vector<std::string> chooserArgs()
    {
        std::ifstream in(files.path() + "/args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string path(const std::string& name) const { return files.path() + "/" + name; }
    std::string logText() const
    {
        std::string all;
        for (const std::string& l : link->log)
            all += l + "\n";
        return all;
    }
    // The next dialog answers `answer` once the test says so (see release).
    void chooserWaits(const std::string& answer)
    {
        const std::string script = files.path() + "/chooser";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << files.path()
                              << "/args'\nwhile [ ! -e '" << files.path()
                              << "/go' ]; do sleep 0.02; done\nprintf '%s' '" << answer << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        CNewFileSelector::setChooser(script, CNewFileSelector::Chooser::Zenity);
        // Removes any "go" left by an earlier case, which would otherwise let this dialog answer
        // at once.
        fs::remove(files.path() + "/go");
    }
    void release() { std::ofstream(files.path() + "/go") << ""; }
    // The folder the dialog was told to start in: the chooser's --filename up to its last '/'.
    std::string startFolder()
    {
        for (const std::string& a : chooserArgs())
            if (a.compare(0, 11, "--filename=") == 0) {
                const std::string value = a.substr(11);
                return value.substr(0, value.rfind('/'));
            }
        return "(none)";
    }

    // Declared before the two ScopedEnv members because they are initialised from its path, and
    // members are built in declaration order.
    TempFolder files;
    // The user's pattern folders live here, not in the home of whoever runs the tests.
    ScopedEnv dataHome{"XDG_DATA_HOME", (files.path() + "/data").c_str()};
    ScopedEnv documentsHome{"XDG_DOCUMENTS_DIR", (files.path() + "/Documents").c_str()};
};

// Each file is chosen in the import dialog in turn. Only the exact lower-case extensions are read.
// After every dialog, whatever its outcome, the pattern target goes back to -1 and the
// with-parameters choice is cleared.
TEST_F(ImportExportTest, TheImportDialogReadsByTheExactExtensionAndForgetsItsChoicesAfterwards)
{
    writeOwnPattern(path("Bass.303"));
    writeFile(path("line.pat"), kAbl2);
    writeFile(path("LINE.PAT"), kAbl2);
    writeFile(path("p.phptr"), kPhoscyon);
    writeFile(path("notes.txt"), kAbl2);
    // A path with non-ASCII folder and file names must import like a plain one.
    writeOwnPattern(path("Bässe ü/Straße.303"));
    struct Case {
        std::string file;
        std::string firstMessage; // empty: nothing is sent
    };
    // The bank file is never written, yet the bank request still goes out. Upper-case ".PAT",
    // ".txt" and a missing file send nothing.
    const Case cases[] = {
        {"Bass.303", "binary PatternImport 7 Acid"},
        {"line.pat", "binary PatternImport 7 line"},
        {"p.phptr", "binary PatternImport 7 Ph"},
        {"Bässe ü/Straße.303", "binary PatternImport 7 Acid"},
        {"bank.b303", "ImportBank " + path("bank.b303")},
        {"LINE.PAT", ""},
        {"notes.txt", ""},
        {"missing.303", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        link->log.clear();
        chooserAnswers(path(c.file));
        // Asks for import into pattern 7 without parameters. The 7 reappears in the PatternImport
        // messages.
        editor->requestImportDialog(7, false);
        // Lets the scripted dialog finish and its answer be handled before the log is read.
        waitForDialogs();
        if (c.firstMessage.empty())
            EXPECT_TRUE(link->log.empty()) << logText();
        else
            EXPECT_EQ(link->log.empty() ? "" : link->log.front(), c.firstMessage);
        EXPECT_EQ(editor->getImportTarget(), -1);
        EXPECT_FALSE(editor->importsWithParams());
    }

    // These are the last case's arguments. The start folder is files.path(), where the previous
    // file was chosen.
    const std::vector<std::string> args = chooserArgs();
    // It starts where the file before it was chosen.
    const std::vector<std::string> expected = {"--file-selection",
                                               "--title=Import acid pattern",
                                               "--filename=" + files.path() + "/",
                                               "--file-filter=Brakmor pattern | *.303",
                                               "--file-filter=ABL pattern | *.pat",
                                               "--file-filter=Phoscyon pattern | *.phptr",
                                               "--file-filter=Brakmor bank | *.b303"};
    EXPECT_EQ(args, expected);

    // A cancelled dialog sends nothing and still forgets the menu's choices.
    link->log.clear();
    // Exit code 1 with no answer is taken as a cancel.
    chooserAnswers("", 1);
    editor->requestImportDialog(4, true);
    waitForDialogs();
    EXPECT_TRUE(link->log.empty()) << logText();
    EXPECT_EQ(editor->getImportTarget(), -1);
    EXPECT_FALSE(editor->importsWithParams());
}

// A dialog requested with a pattern sends into that pattern. The IMPORT button sends into the
// current pattern (-1), and adds parameters only when link->hidden[2] is non-zero.
TEST_F(ImportExportTest, TheImportButtonTakesTheSettingForParametersAndTheCurrentPattern)
{
    writeOwnPattern(path("Bass.303"));
    chooserAnswers(path("Bass.303"));
    // As the pattern menu's import row leaves it: the next import goes into pattern 5.
    editor->requestImportDialog(5, false);
    waitForDialogs();
    ASSERT_FALSE(link->log.empty());
    EXPECT_EQ(link->log.front(), "binary PatternImport 5 Acid");
    // The own pattern brings parameters, but without the choice only the import message is sent.
    EXPECT_EQ(link->log.size(), 1u) << "no parameters without the choice";

    for (double setting : {0.0, 1.0}) {
        link->log.clear();
        link->hidden[2] = setting;
        parts().importButton()->setValue(1.f);
        editor->importButtonPressed();
        // The button is a momentary switch, so pressing it sets it back to 0 straight away.
        EXPECT_EQ(parts().importButton()->getLastValue(), 0.f);
        waitForDialogs();
        ASSERT_FALSE(link->log.empty());
        EXPECT_EQ(link->log.front(), "binary PatternImport -1 Acid");
        const std::string all = logText();
        // "param 0 0.50" is the first parameter carried by the Acid pattern, and it shows that
        // parameters were applied.
        EXPECT_EQ(all.find("param 0 0.50") != std::string::npos, setting != 0.0) << all;
        // Trigger, sync type, tempo and record stay as they are.
        EXPECT_EQ(all.find("param 14 "), std::string::npos);
        EXPECT_EQ(all.find("param 26 "), std::string::npos);
    }
}

// For every export type, the title, the save flag, a default file name inside the start folder and
// the filter are checked, as well as the one PatternExport message with the chosen path and the
// type's extension.
TEST_F(ImportExportTest, ExportDialogsOfferTheNameAndSendTheChoiceToTheProcessor)
{
    struct Case {
        int32_t type;
        const char* display;
        const char* defaultName;
        const char* filter;
        const char* extension;
    };
    // With an empty display, type 4 falls back to "Default.mid". Type 5 is always named
    // "bank.b303". Type 9, which has no entry, still exports as .303 under an empty filter
    // description.
    const Case cases[] = {
        {0, "Bassline 7", "Bassline 7.303", "Brakmor pattern file | *.303", "303"},
        {1, "Bassline 7", "Bassline 7.pat", "ABL2 pattern file | *.pat", "pat"},
        {2, "Bassline 7", "Bassline 7.pat", "ABL3 pattern file | *.pat", "pat"},
        {3, "Bassline 7", "Bassline 7.phptr", "Phoscyon pattern file | *.phptr", "phptr"},
        {4, "", "Default.mid", "MIDI pattern file | *.mid", "mid"},
        {5, "Bassline 7", "bank.b303", "Brakmor pattern bank | *.b303", "b303"},
        {9, "x", "x.303", " | *.303", "303"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        link->log.clear();
        parts().nameDisplay()->setText(c.display);
        chooserAnswers(path("out"));
        editor->openExportDialog(c.type);
        waitForDialogs();
        const std::vector<std::string> args = chooserArgs();
        EXPECT_NE(std::find(args.begin(), args.end(), "--title=Export acid pattern"), args.end());
        EXPECT_NE(std::find(args.begin(), args.end(), "--save"), args.end());
        // The default name is expected in the folder the dialog starts in, as read back from the
        // same arguments.
        EXPECT_NE(std::find(args.begin(), args.end(), "--filename=" + startFolder() + "/" + c.defaultName), args.end());
        EXPECT_NE(std::find(args.begin(), args.end(), std::string("--file-filter=") + c.filter), args.end());
        EXPECT_EQ(link->log, std::vector<std::string>{"binary PatternExport " + path("out") + " " + c.extension});
    }

    // The EXPORT button: the own format, and the button goes back to off.
    link->log.clear();
    parts().nameDisplay()->setText("Bassline 7");
    // The EXPORT button is exercised with a cancelled dialog: it is checked for the own format and
    // its reset, and it must write nothing.
    chooserAnswers("", 1);
    parts().exportButton()->setValue(1.f);
    editor->exportButtonPressed();
    EXPECT_EQ(editor->getExportExtension(), "303");
    EXPECT_EQ(parts().exportButton()->getLastValue(), 0.f);
    waitForDialogs();
    EXPECT_TRUE(link->log.empty()) << "a cancelled export writes nothing";
}

// Dialogs whose script sleeps for 30 s are open when the editor is destroyed. Destruction has to
// end them in well under 20 s rather than wait for the script.
TEST_F(ImportExportTest, ADialogStillOpenWhenTheEditorGoesIsEndedWithoutAChoice)
{
    const std::string script = path("slow");
    std::ofstream(script) << "#!/bin/sh\nexec sleep 30\n";
    fs::permissions(script, fs::perms::owner_all);
    CNewFileSelector::setChooser(script, CNewFileSelector::Chooser::Zenity);
    editor->openImportDialog();
    editor->openExportDialog(0);
    ASSERT_TRUE(editor->isImportDialogOpen());
    ASSERT_TRUE(editor->isExportDialogOpen());
    const auto start = std::chrono::steady_clock::now();
    editor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Nothing is left to tick the editor that is gone.
    HeadlessClock::advance(500);
}

// Each case writes a bank, imports it, and expects the ImportBank request followed by one
// parameter message per valid value, in order.
TEST_F(ImportExportTest, BankFilesTellTheProcessorAndSetTheControllersParameters)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected; // after "ImportBank <path>"
    };
    const float v = 0.25f;
    // The header is the version, with one extra byte in version 2, then a count. The value at
    // index 14 is stored as k / 32 and is rescaled: 0.5 = 16/32 becomes 16/31 = 0.516, logged as
    // 0.52. A count of 0 or 43 sends nothing. A file that ends early keeps the whole values read.
    // -1 and 2 are clamped to 0 and 1, and NaN is dropped. Version 3 sends the file as component
    // state.
    const Case cases[] = {
        {"version 1", bytesOf({1, 3}, {0.1f, 0.2f, 0.3f}), {"param 0 0.10", "param 1 0.20", "param 2 0.30"}},
        {"version 2 skips a byte", bytesOf({2, 99, 2}, {0.4f, 0.6f}), {"param 0 0.40", "param 1 0.60"}},
        {"pattern trigger rescaled",
         bytesOf({2, 0, 15}, {v, v, v, v, v, v, v, v, v, v, v, v, v, v, 0.5f}),
         {"param 0 0.25", "param 1 0.25", "param 2 0.25", "param 3 0.25", "param 4 0.25", "param 5 0.25",
          "param 6 0.25", "param 7 0.25", "param 8 0.25", "param 9 0.25", "param 10 0.25", "param 11 0.25",
          "param 12 0.25", "param 13 0.25", "param 14 0.52"}},
        {"count 43", bytesOf({2, 0, 43}, {0.5f}), {}},
        {"count 0", bytesOf({2, 0, 0}, {0.5f}), {}},
        {"short read", bytesOf({1, 3}, {0.7f}) + "\x01\x02", {"param 0 0.70"}},
        {"values out of range", bytesOf({1, 3}, {-1.0f, 2.0f, std::nanf("")}), {"param 0 0.00", "param 1 1.00"}},
        {"current bank", std::string("\x03\0\0\0\0\0\0\0", 8), {"component state *"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(std::string(c.name) + ".b303");
        writeFile(file, c.bytes);
        link->log.clear();
        editor->importBank(file);
        std::vector<std::string> expected{"ImportBank " + file};
        for (const std::string& e : c.expected)
            expected.push_back(e == "component state *" ? "component state " + file : e);
        EXPECT_EQ(link->log, expected);
    }
    link->log.clear();
    // A missing bank still sends the request but sets no parameters.
    editor->importBank(path("missing.b303"));
    EXPECT_EQ(link->log, std::vector<std::string>{"ImportBank " + path("missing.b303")});
}

// An older bank kept the pattern as k / 32; the controller's value for pattern k is k / 31.
TEST_F(ImportExportTest, OlderBanksGiveThePatternTheyChose)
{
    // Each stored k/32 should come back as k/31. 31/32 becomes 31/31 = 1.0, and 1.0 stays capped
    // at 1.0.
    const struct {
        float stored;
        double expected;
    } cases[] = {{1 / 32.f, 1 / 31.0}, {16 / 32.f, 16 / 31.0}, {30 / 32.f, 30 / 31.0}, {31 / 32.f, 1.0}, {1.0f, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const float v = 0.25f;
        const std::string file = path("trigger.b303");
        writeFile(file, bytesOf({1, 15}, {v, v, v, v, v, v, v, v, v, v, v, v, v, v, c.stored}));
        // Set to -1 first, so a value that was never written cannot match.
        link->params[kPatternTrigger] = -1.0;
        editor->importBank(file);
        EXPECT_DOUBLE_EQ(link->params[kPatternTrigger], c.expected);
    }
}

// A dropped pattern goes into the current pattern (-1) with its parameters. The menu's held target
// of 3 and its choice of no parameters are neither used nor cleared.
TEST_F(ImportExportTest, DroppedFilesImportIntoTheCurrentPatternWithTheirSound)
{
    writeOwnPattern(path("drops/Bass.303"));
    // Dropped while a menu's choice for pattern 4 is held.
    ImportChoiceScope menuChoice(*editor, 3, false);

    EXPECT_TRUE(window->dropFiles(VSTGUI::CPoint(450, 300), {path("drops/Bass.303")}));
    ASSERT_FALSE(link->log.empty());
    EXPECT_EQ(link->log.front(), "binary PatternImport -1 Acid");
    EXPECT_NE(logText().find("param 0 0.50"), std::string::npos) << "always with its parameters";
    EXPECT_EQ(editor->getImportTarget(), 3);
    EXPECT_FALSE(editor->importsWithParams());
}

// A drop is taken only when a file of it loads, so that a file manager reports no copy that
// never was. Every file goes into the current pattern and sound: of several, the first that
// loads is the one kept and the rest are not tried. A file that loads nothing sends nothing
// but the request its receiver refused.
TEST_F(ImportExportTest, ADropIsTakenOnlyWhenOneOfItsFilesLoads)
{
    writeOwnPattern(path("Bass.303"));
    writeFile(path("line.pat"), kAbl2);
    writeFile(path("x.PAT"), kAbl2);
    writeFile(path("notes.txt"), "Notes for the bass line.\n");
    // The fixed seed makes the 569 noise bytes the same on every run.
    std::mt19937 random(569);
    std::string noise(569, '\0');
    for (char& c : noise)
        c = char(random());
    writeFile(path("broken.303"), noise);
    writeFile(path("Bass.wav"), ownPattern("Acid"));
    writeFile(path("broken.b303"), noise);
    // A single version-3 byte, read as the whole current bank.
    writeFile(path("all.b303"), "\x03");
    // What the receiver could not load.
    link->refused = {path("broken.b303"), "/presets/broken.nksf", "/banks/other.fxb"};
    const std::string text = "just text.303";
    const std::string refusedBank = "ImportBank " + path("broken.b303");
    const std::string refusedPreset = "string importnksf /presets/broken.nksf";
    const std::string refusedFxb = "string importfxb /banks/other.fxb";
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool taken;
        std::vector<std::string> sent; // besides the parameters
        bool withParams;
    };
    // A drop is taken once some file loads. Files after the first that loads are not tried, which
    // is why "two patterns" shows only the Acid import. Files before it that were refused still
    // show their requests.
    const Case cases[] = {
        {"text only", {}, false, {}, false},
        {"a text file", {path("notes.txt")}, false, {}, false},
        {"569 random bytes named .303", {path("broken.303")}, false, {}, false},
        {"a pattern renamed .wav", {path("Bass.wav")}, false, {}, false},
        {"an extension in upper case", {path("x.PAT")}, false, {}, false},
        {"a bank the processor refuses", {path("broken.b303")}, false, {refusedBank}, false},
        {"a preset the processor refuses", {"/presets/broken.nksf"}, false, {refusedPreset}, false},
        {"a bank without a reader", {"/banks/other.fxb"}, false, {refusedFxb}, false},
        {"all of those at once",
         {path("notes.txt"), path("broken.303"), path("Bass.wav"), path("x.PAT"), path("broken.b303"),
          "/presets/broken.nksf", "/banks/other.fxb"},
         false,
         {refusedBank, refusedPreset, refusedFxb},
         false},
        {"a text file, then a pattern",
         {path("notes.txt"), path("line.pat")},
         true,
         {"binary PatternImport -1 line"},
         false},
        {"two patterns", {path("Bass.303"), path("line.pat")}, true, {"binary PatternImport -1 Acid"}, true},
        {"a refused bank, then a bank",
         {path("broken.b303"), path("all.b303")},
         true,
         {refusedBank, "ImportBank " + path("all.b303"), "component state " + path("all.b303")},
         false},
        {"a preset, then a pattern",
         {"/presets/\xC3\xBC.nksf", path("line.pat")},
         true,
         {"string importnksf /presets/\xC3\xBC.nksf"},
         false},
    };
    // Dropped while a menu's choice for pattern 4 is held.
    ImportChoiceScope menuChoice(*editor, 3, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link->log.clear();
        VSTGUI::CDropSource package;
        package.add(text.c_str(), uint32_t(text.size() + 1), VSTGUI::IDataPackage::kText);
        for (const std::string& p : c.files)
            package.add(p.c_str(), uint32_t(p.size() + 1), VSTGUI::IDataPackage::kFilePath);
        VSTGUI::DragEventData data;
        data.drag = &package;
        EXPECT_EQ(editor->onDrop(data), c.taken);
        std::vector<std::string> sent;
        bool params = false;
        // Parameter messages are counted separately, because their number depends on the file.
        for (const std::string& entry : link->log)
            if (entry.compare(0, 6, "param ") == 0)
                params = true;
            else
                sent.push_back(entry);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(params, c.withParams);
        EXPECT_EQ(editor->getImportTarget(), 3);
        EXPECT_FALSE(editor->importsWithParams());
    }
    // A drag with no package at all is refused.
    VSTGUI::DragEventData nothing;
    EXPECT_FALSE(editor->onDrop(nothing));
}

// While one import dialog waits, every other way of opening an import dialog is tried. Target and
// parameter choice must stay those of the first dialog, and its answer is handled under them.
TEST_F(ImportExportTest, ADialogAskedForWhileOneIsOpenChangesNothing)
{
    writeOwnPattern(path("Bass.303"));
    struct Case {
        const char* name;
        std::function<void()> first;
        std::string sent; // what the first dialog's file becomes
        bool withParams;
    };
    auto patternMenuImport = [this](int32_t pattern) {
        // Row 5 of the pattern menu is the import row. For pattern 1 it sends into pattern 0, as
        // the first case expects.
        editor->showPatternMenu(pattern, VSTGUI::CPoint(60, 150));
        editor->onMenuItemSelected(parts().menu("Pattern"), 5);
    };
    auto importMenu = [this](int32_t row) {
        editor->showImportMenu(0, VSTGUI::CPoint(441, 565));
        editor->onMenuItemSelected(parts().menu("Import"), row);
    };
    const Case cases[] = {
        {"pattern menu on pattern 1", [&] { patternMenuImport(1); }, "binary PatternImport 0 Acid", false},
        {"import with parameters", [&] { importMenu(1); }, "binary PatternImport -1 Acid", true},
        {"IMPORT button, notes only", [this] { editor->importButtonPressed(); }, "binary PatternImport -1 Acid", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the IMPORT button case opens its dialog for notes only.
        link->hidden[2] = 0.0;
        chooserWaits(path("Bass.303"));
        c.first();
        ASSERT_TRUE(editor->isImportDialogOpen());
        const int32_t target = editor->getImportTarget();

        // Every other way to an import dialog, while the first is still on the screen.
        patternMenuImport(9);
        // Picks the import-menu row whose parameter choice is the opposite of the first dialog's.
        // The hidden setting below is flipped the same way, so that any override would show.
        importMenu(c.withParams ? 0 : 1);
        importMenu(2);
        link->hidden[2] = c.withParams ? 0.0 : 1.0;
        editor->importButtonPressed();
        EXPECT_EQ(editor->getImportTarget(), target);
        EXPECT_EQ(editor->importsWithParams(), c.withParams);

        link->log.clear();
        // Lets the waiting script answer. Only then is the first dialog's file handled.
        release();
        waitForDialogs();
        ASSERT_FALSE(link->log.empty());
        EXPECT_EQ(link->log.front(), c.sent);
        EXPECT_EQ(logText().find("param 0 0.50") != std::string::npos, c.withParams) << logText();
        // Once the dialog has been handled, its target is cleared.
        EXPECT_EQ(editor->getImportTarget(), -1);
    }

    // The export dialog keeps its own type likewise.
    chooserWaits(path("out"));
    // The second request asks for a different type. The "pat" message shows that the first type
    // was kept.
    editor->openExportDialog(1);
    editor->openExportDialog(3);
    link->log.clear();
    release();
    waitForDialogs();
    EXPECT_EQ(link->log, std::vector<std::string>{"binary PatternExport " + path("out") + " pat"});
}

// With no remembered choice, dialogs start in the data-folder pattern folder, falling back to the
// Documents one. After a file is chosen they start in that file's folder, as long as it still
// exists and the editor is the same one.
TEST_F(ImportExportTest, DialogsStartInThePatternFolderThenWhereAFileWasLastChosen)
{
    const std::string local = path("data/Veldrinax/Brakmor/Patterns");
    const std::string documents = path("Documents/Veldrinax/Brakmor/Patterns");
    parts().nameDisplay()->setText("Acid");
    // Each probe cancels its dialog so that no folder is remembered, then reports where the dialog
    // started.
    auto importStart = [this] {
        chooserAnswers("", 1);
        editor->openImportDialog();
        waitForDialogs();
        return startFolder();
    };
    auto exportStart = [this] {
        chooserAnswers("", 1);
        editor->openExportDialog(0);
        waitForDialogs();
        const std::vector<std::string> args = chooserArgs();
        // The export default name is "Acid.303", taken from the name display set above.
        EXPECT_NE(std::find(args.begin(), args.end(), "--filename=" + startFolder() + "/Acid.303"), args.end());
        return startFolder();
    };

    // As the pattern browser: the Documents pattern folder when there is none under the data
    // folder, and no folder is made then.
    fs::create_directories(documents);
    EXPECT_EQ(importStart(), documents);
    EXPECT_EQ(exportStart(), documents);
    // Choosing the Documents folder must not create the data folder as a side effect.
    EXPECT_FALSE(fs::exists(local));

    // With neither, the data folder's is made, as for the default pattern.
    fs::remove_all(path("Documents"));
    EXPECT_EQ(importStart(), local);
    EXPECT_TRUE(fs::is_directory(local));
    EXPECT_EQ(exportStart(), local);
    fs::create_directories(documents);
    // Once the data folder exists it is preferred, even though the Documents folder is back.
    EXPECT_EQ(importStart(), local) << "the data folder's, now that it exists";

    // A cancelled dialog chose nothing; a chosen file's folder is where the next one starts.
    writeOwnPattern(path("elsewhere/Bass.303"));
    chooserAnswers(path("elsewhere/Bass.303"));
    editor->openImportDialog();
    waitForDialogs();
    // The import of elsewhere/Bass.303 moves where the next export dialog starts.
    EXPECT_EQ(exportStart(), path("elsewhere"));
    chooserAnswers(path("saved/Line.303"));
    // Created after the answer is set but before the dialog runs, so the folder exists when the
    // chosen path is remembered.
    fs::create_directories(path("saved"));
    editor->openExportDialog(0);
    waitForDialogs();
    EXPECT_EQ(importStart(), path("saved"));

    // A folder gone since is not offered; nor is anything remembered by a new editor.
    fs::remove_all(path("saved"));
    // "saved" no longer exists, so the default pattern folder is used instead.
    EXPECT_EQ(importStart(), local);
    chooserAnswers(path("elsewhere/Bass.303"));
    editor->openImportDialog();
    waitForDialogs();
    // A new editor and link replace the old ones. The forwarder and the link pointer must follow
    // them before the editor opens.
    editor = std::make_unique<BrakmorEditor>(std::make_unique<RecordingLink>());
    link = static_cast<RecordingLink*>(editor->getControllerLink());
    forwarder.link = link;
    openEditor();
    EXPECT_EQ(importStart(), local);
}

class DragOutTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        // TMPDIR is set before the base SetUp builds the editor, so the editor finds it. It is
        // restored only after the editor has been torn down.
        tmpDir.emplace("TMPDIR", tmp.path().c_str());
        ImportExportTest::SetUp();
        // Makes the recording link actually write the exported file, so its content can be
        // checked.
        link->writeExports = true;
    }
    void TearDown() override
    {
        ImportExportTest::TearDown();
        tmpDir.reset();
    }
    std::optional<ScopedEnv> tmpDir;
    TempFolder tmp;
};

// The dragged MIDI file goes into a subfolder of TMPDIR that only the owner can open. Slashes in
// the name become underscores, so "../../evil" gives ".._.._evil.mid" and nothing lands outside
// that subfolder.
TEST_F(DragOutTest, TheFileLandsInAPrivateFolderWhateverThePatternIsCalled)
{
    parts().nameDisplay()->setText("../../evil");
    const std::string dragged = editor->exportMidiForDrag();
    ASSERT_FALSE(dragged.empty());
    const fs::path file(dragged);
    EXPECT_EQ(file.filename(), ".._.._evil.mid");
    EXPECT_EQ(file.parent_path().parent_path(), fs::path(tmp.path()));
    struct stat st {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // "MThd" is what the recording link writes as the export.
    EXPECT_EQ(readFile(dragged), "MThd");
    EXPECT_EQ(link->log, std::vector<std::string>{"binary PatternExport " + dragged + " mid"});
    EXPECT_FALSE(fs::exists(fs::path(tmp.path()).parent_path() / "evil.mid"));
    EXPECT_FALSE(fs::exists(fs::path(tmp.path()) / "evil.mid"));

    // A link put where the file goes is replaced, not written through.
    const std::string victim = files.path() + "/victim";
    writeFile(victim, "keep");
    fs::remove(file);
    // A symlink to another file is planted at the export path. A second export must replace the
    // link with a new file and leave the target unchanged.
    fs::create_symlink(victim, file);
    EXPECT_EQ(editor->exportMidiForDrag(), dragged);
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(readFile(dragged), "MThd");

    // The folder goes with the editor.
    editor.reset();
    // Destroying the editor removes the private folder along with the file.
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

TEST_F(DragOutTest, NamesAreCutWholeAndAFileThatWasNotWrittenIsNoDrag)
{
    parts().nameDisplay()->setText("");
    // An empty name still gives a file, named just ".mid".
    EXPECT_EQ(fs::path(editor->exportMidiForDrag()).filename(), ".mid");

    // 126 ASCII bytes and a two-byte letter: the letter does not fit in 127 and goes whole.
    parts().nameDisplay()->setText(std::string(126, 'a') + "ü" + "tail");
    // 126 + 2 bytes would exceed 127, so the two-byte letter is dropped whole rather than cut.
    // Everything after it is dropped too.
    EXPECT_EQ(fs::path(editor->exportMidiForDrag()).filename(), std::string(126, 'a') + ".mid");

    // With nothing written, there is no drag: an empty path is returned and no file named after
    // the pattern is left behind.
    link->writeExports = false;
    parts().nameDisplay()->setText("unwritten");
    EXPECT_EQ(editor->exportMidiForDrag(), "");
    for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
        EXPECT_NE(e.path().filename(), "unwritten.mid");
}

} // namespace brakmor::test
