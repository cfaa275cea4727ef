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
