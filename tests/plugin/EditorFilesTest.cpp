// The editor's file operations over the real controller and processor: the dragged-out MIDI
// file and the bank file, written and read by the plug-in itself.
#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "Brakmor.h"
#include "BrakmorController.h"
#include "BrakmorEditor.h"
#include "Displays.h"
#include "EngineTypes.h"
#include "MessageTestHost.h"
#include "PlatformFactory.h"
#include "TempFolder.h"
#include "Vst3ControllerLink.h"
#include "VSTGUIEditorInterface.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace msgtest;

namespace {

namespace fs = std::filesystem;

struct NoGestures : VSTGUI::VSTGUIEditorInterface {
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
};

class EditorFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VSTGUI::setPlatformFactory(nullptr);
        tmpDir.emplace("TMPDIR", tmp.path().c_str());
        host = owned(new TestHostApplication);
        processor = owned(new Brakmor);
        controller = owned(new BrakmorController);
        ASSERT_EQ(processor->initialize(host->unknownCast()), kResultOk);
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        handler = owned(new RecordingHandler);
        controller->setComponentHandler(handler);
        ASSERT_EQ(processor->connect(controller), kResultOk);
        ASSERT_EQ(controller->connect(processor), kResultOk);
        editor = std::make_unique<BrakmorEditor>(std::make_unique<Vst3ControllerLink>(controller.get()));
        ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kDefaultNative, &gestures));
    }
    void TearDown() override
    {
        editor.reset();
        processor->disconnect(controller);
        controller->disconnect(processor);
        controller->terminate();
        processor->terminate();
        tmpDir.reset();
    }

    ScopedRegistry registry;
    TempFolder tmp;
    std::optional<ScopedEnv> tmpDir;
    IPtr<TestHostApplication> host;
    IPtr<Brakmor> processor;
    IPtr<BrakmorController> controller;
    IPtr<RecordingHandler> handler;
    NoGestures gestures;
    std::unique_ptr<BrakmorEditor> editor;
};

} // namespace

TEST_F(EditorFilesTest, TheDraggedPatternIsAMidiFileInsideThePrivateFolder)
{
    editor->nameDisplay->setText("../../evil");
    const std::string path = editor->exportMidiForDrag();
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
    ASSERT_TRUE(editor->sendPatternExport(bank, "b303"));
    ASSERT_TRUE(fs::exists(bank));
    // The file holds the engine's values; the controller is moved away from them.
    const double stored = processor->getEngine().getParameter(kCutOff);
    controller->setParamNormalized(kCutOff, stored > 0.5 ? 0.0 : 1.0);
    editor->importBank(bank);
    EXPECT_NEAR(controller->getParamNormalized(kCutOff), stored, 1e-6);
}
