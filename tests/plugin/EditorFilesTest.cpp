// The editor's file operations over the real controller and processor: the dragged-out MIDI
// file and the bank file, written and read by the plug-in itself.
#include <gtest/gtest.h>

#include "ScopedEnv.h"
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

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
    }

    ScopedRegistry registry;
    TempFolder tmp;
    std::optional<ScopedEnv> tmpDir;
    IPtr<TestHostApplication> host;
    std::optional<Instance> instance;
};

} // namespace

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
        EXPECT_EQ(processorState(), stateBefore);
        EXPECT_EQ(controllerValues(), valuesBefore);
        EXPECT_TRUE(instance->handler->calls.empty()) << "no edit reached the host";
    }

    // Loaded: the bank's values come back to the controller, and the pattern's name to the engine.
    EXPECT_TRUE(window->dropFiles(VSTGUI::CPoint(450, 300), {tmp.path() + "/notes.txt", bank}));
    EXPECT_NE(processorState(), stateBefore);
    EXPECT_NE(instance->controller->getParamNormalized(kCutOff), 0.123);
    EXPECT_TRUE(window->dropFiles(VSTGUI::CPoint(450, 300), {pattern}));
}
