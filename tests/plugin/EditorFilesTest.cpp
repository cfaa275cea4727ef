// The editor's file operations over the real controller and processor: the dragged-out MIDI
// file and the bank file, written and read by the plug-in itself.
#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "CNewFileSelector.h"
#include "FullDisk.h"
#include "HeadlessClock.h"
#include "Brakmor.h"
#include "BrakmorController.h"
#include "BrakmorEditor.h"
#include "Displays.h"
#include "EditorParts.h"
#include "EngineTypes.h"
#include "HeadlessFrame.h"
#include "MemoryStream.h"
#include "MessageTestHost.h"
#include "PluginInstance.h"
#include "PlatformFactory.h"
#include "TempFolder.h"
#include "Vst3ControllerLink.h"
#include "VSTGUIEditorInterface.h"
#include "WindowNote.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace msgtest;

using brakmor::test::EditorParts;

namespace {

namespace fs = std::filesystem;

class EditorFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VSTGUI::setPlatformFactory(nullptr);
        tmpDir.emplace("TMPDIR", tmp.path().c_str());
        host = owned(new TestHostApplication);
        instance.emplace(host.get());
    }
    void TearDown() override
    {
        instance.reset();
        tmpDir.reset();
        VSTGUI::CNewFileSelector::setChooser("", VSTGUI::CNewFileSelector::Chooser::Zenity);
    }
    // The next file dialog answers this path.
    void chooserAnswers(const std::string& answer)
    {
        const std::string script = tmp.path() + "/chooser";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' '" << answer << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        VSTGUI::CNewFileSelector::setChooser(script, VSTGUI::CNewFileSelector::Chooser::Zenity);
    }
    // Runs the editor's clock until the open dialog has answered; during is in force meanwhile.
    void waitForDialog(const std::function<void(const std::function<void()>&)>& during)
    {
        BrakmorEditor& editor = *instance->editor;
        during([&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while ((editor.isExportDialogOpen() || editor.isImportDialogOpen()) &&
                   std::chrono::steady_clock::now() < end) {
                VSTGUI::HeadlessClock::advance(50);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        EXPECT_FALSE(editor.isExportDialogOpen() || editor.isImportDialogOpen()) << "the dialog never answered";
    }
    std::vector<std::string> noteLines() const
    {
        const WindowNote* note = instance->editor->getNote();
        return note ? note->getLines() : std::vector<std::string>{};
    }

    ScopedRegistry registry;
    TempFolder tmp;
    std::optional<ScopedEnv> tmpDir;
    IPtr<TestHostApplication> host;
    std::optional<Instance> instance;
};

// Root writes into any folder: a read-only one is read-only to it only under another user's id.
class AsAnotherUser {
public:
    AsAnotherUser() : switched(::geteuid() == 0 && ::seteuid(65534) == 0) {}
    ~AsAnotherUser()
    {
        if (switched && ::seteuid(0) != 0)
            std::abort();
    }
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

private:
    bool switched;
};

} // namespace

// The processor refuses an export it could not write, and says why: the editor's note tells
// the user, who would otherwise believe the pattern saved. Nothing is left behind.
TEST_F(EditorFilesTest, AnExportThatWritesNothingSaysWhyInTheNote)
{
    const std::string vanished = tmp.path() + "/gone", readOnly = tmp.path() + "/locked", roomy = tmp.path() + "/roomy";
    fs::create_directories(readOnly);
    fs::create_directories(roomy);
    ::chmod(readOnly.c_str(), 0555);
    const struct {
        const char* name;
        std::string folder;
        std::function<void(const std::function<void()>&)> during;
        std::string why;
    } cases[] = {
        {"a folder that no longer exists", vanished, [](const std::function<void()>& run) { run(); },
         "the folder does not exist"},
        {"a read-only folder", readOnly,
         [](const std::function<void()>& run) {
             AsAnotherUser user;
             run();
         },
         "permission denied"},
        {"a full disk", roomy,
         [](const std::function<void()>& run) {
             FullDisk full;
             run();
         },
         "the disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chooserAnswers(c.folder + "/line.303");
        instance->editor->exportButtonPressed();
        ASSERT_NO_FATAL_FAILURE(waitForDialog(c.during));
        EXPECT_EQ(noteLines(),
                  (std::vector<std::string>{"\"line.303\" was not saved in " + c.folder + ": " + c.why + ".",
                                            "(Click this note to close it.)"}));
        EXPECT_FALSE(fs::exists(c.folder) && !fs::is_empty(c.folder)) << "nothing written";
    }
    // Written: the note goes.
    chooserAnswers(roomy + "/line.303");
    instance->editor->exportButtonPressed();
    ASSERT_NO_FATAL_FAILURE(waitForDialog([](const std::function<void()>& run) { run(); }));
    EXPECT_TRUE(fs::exists(roomy + "/line.303"));
    EXPECT_EQ(instance->editor->getNote(), nullptr);
    ::chmod(readOnly.c_str(), 0755);
}

// The user's default pattern and the file behind a drag out are writes the user asked for too.
TEST_F(EditorFilesTest, TheDefaultPatternAndTheDraggedFileSayWhenTheyWereNotWritten)
{
    ScopedEnv data("XDG_DATA_HOME", (tmp.path() + "/data").c_str());
    const std::string userDefault = tmp.path() + "/data/Veldrinax/Brakmor/Patterns/USER/userdefault.303";
    {
        FullDisk full;
        instance->editor->setCurrentPatternAsDefault();
    }
    EXPECT_FALSE(fs::exists(userDefault));
    EXPECT_EQ(noteLines(),
              (std::vector<std::string>{"The default pattern was not saved as " + userDefault + ": the disk is full.",
                                        "(Click this note to close it.)"}));

    const std::string vanished = tmp.path() + "/gone";
    tmpDir.emplace("TMPDIR", vanished.c_str());
    EXPECT_EQ(instance->editor->exportMidiForDrag(), "");
    EXPECT_EQ(noteLines(),
              (std::vector<std::string>{"The default pattern was not saved as " + userDefault + ": the disk is full.",
                                        "The pattern was not dragged out: no MIDI file could be "
                                        "written in " +
                                            vanished + ": the folder does not exist.",
                                        "(Click this note to close it.)"}));
    // Each success takes its own line away.
    instance->editor->setCurrentPatternAsDefault();
    EXPECT_TRUE(fs::exists(userDefault));
    tmpDir.emplace("TMPDIR", tmp.path().c_str());
    EXPECT_NE(instance->editor->exportMidiForDrag(), "");
    EXPECT_EQ(instance->editor->getNote(), nullptr);
}

TEST_F(EditorFilesTest, TheDraggedPatternIsAMidiFileInsideThePrivateFolder)
{
    EditorParts(*instance->editor).nameDisplay()->setText("../../evil");
    const std::string path = instance->editor->exportMidiForDrag();
    ASSERT_FALSE(path.empty()) << "the processor wrote no file";
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), fs::path(tmp.path()));
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "MThd");
    EXPECT_FALSE(fs::exists(fs::path(tmp.path()).parent_path() / "evil.mid"));
}

TEST_F(EditorFilesTest, ABankReadBackSetsTheControllersParametersFromTheFile)
{
    const std::string bank = tmp.path() + "/all.b303";
    ASSERT_TRUE(instance->editor->sendPatternExport(bank, "b303"));
    ASSERT_TRUE(fs::exists(bank));
    // The file holds the engine's values; the controller is moved away from them.
    const double stored = instance->engine().getParameter(kCutOff);
    instance->controller->setParamNormalized(kCutOff, stored > 0.5 ? 0.0 : 1.0);
    instance->editor->importBank(bank);
    EXPECT_NEAR(instance->controller->getParamNormalized(kCutOff), stored, 1e-6);
}

// Over the real processor and controller: a dropped file that loads nothing is refused, so
// that the file manager reports no copy, and leaves the sound, the patterns and the host's
// parameters as they were; one that loads is taken.
TEST_F(EditorFilesTest, ADroppedFileThatLoadsNothingIsRefusedAndChangesNothing)
{
    const std::string bank = tmp.path() + "/all.b303";
    const std::string pattern = tmp.path() + "/line.303";
    ASSERT_TRUE(instance->editor->sendPatternExport(bank, "b303"));
    ASSERT_TRUE(instance->editor->sendPatternExport(pattern, "303"));
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto writeFile = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    std::string noise(569, '\0');
    unsigned seed = 569;
    for (char& c : noise)
        c = char((seed = seed * 1103515245u + 12345u) >> 16);
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"notes.txt", "Notes for the bass line.\n"},
        {"broken.303", noise},
        {"line.wav", bytesOf(pattern)},
        {"broken.b303", noise},
        {"broken.nksf", noise},
        {"all.fxb", bytesOf(bank)}, // the plug-in has no reader for these
    };
    // Away from what the files hold, so that a load would show.
    instance->engine().editPattern()->setName("Before");
    instance->controller->setParamNormalized(kCutOff, 0.123);
    auto processorState = [&] {
        IPtr<MemoryStream> stream = owned(new MemoryStream);
        EXPECT_EQ(instance->processor->getState(stream.get()), kResultOk);
        return std::string(stream->getData(), size_t(stream->getSize()));
    };
    auto controllerValues = [&] {
        std::vector<double> values;
        for (int32_t id = 0; id < BrakmorEditor::kNumControls; ++id)
            values.push_back(instance->controller->getParamNormalized(ParamID(id)));
        return values;
    };
    const std::string stateBefore = processorState();
    const std::vector<double> valuesBefore = controllerValues();
    VSTGUI::HeadlessFrame* window = VSTGUI::HeadlessFrame::of(instance->editor->getFrame());
    ASSERT_NE(window, nullptr);
    instance->handler->calls.clear();
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        const std::string file = tmp.path() + "/" + name;
        writeFile(file, bytes);
        EXPECT_FALSE(window->dropFiles(VSTGUI::CPoint(450, 300), {file}));
        // The plug-in reads no .fxb bank: the note does not offer it.
        EXPECT_EQ(noteLines(),
                  (std::vector<std::string>{
                      "\"" + std::string(name) + "\" was not loaded: Brakmor could not read it.",
                      "Brakmor loads patterns (.303, .pat, .phptr), banks (.b303) and NKS presets (.nksf).",
                      "(Click this note to close it.)"}));
        EXPECT_EQ(processorState(), stateBefore);
        EXPECT_EQ(controllerValues(), valuesBefore);
        EXPECT_TRUE(instance->handler->calls.empty()) << "no edit reached the host";
    }

    // Loaded: the bank's values come back to the controller, and the pattern's name to the engine.
    EXPECT_TRUE(window->dropFiles(VSTGUI::CPoint(450, 300), {tmp.path() + "/notes.txt", bank}));
    EXPECT_EQ(instance->editor->getNote(), nullptr) << "a drop that loads takes the note away";
    EXPECT_NE(processorState(), stateBefore);
    EXPECT_NE(instance->controller->getParamNormalized(kCutOff), 0.123);
    EXPECT_TRUE(window->dropFiles(VSTGUI::CPoint(450, 300), {pattern}));
}
