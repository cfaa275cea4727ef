// The engine reads no file: only the model's maker gives a new engine the user's stored
// settings and default pattern, the settings first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineMaker.h"
#include "EngineRig.h"
#include "PatternFile.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UserDefaults.h"

namespace {

// Before each test the fixture stores user settings and writes a default pattern file under a
// temporary home. Members are built before the constructor body runs, so both XDG variables
// already point into that home when the body stores the settings and writes the file.
class EngineMaker : public ::testing::Test {
protected:
    EngineMaker()
    {
        UserDefaults stored;
        stored.params = {1.0, 0.25, 0.5, 0.0, 0.75, 0.9, 0.4, 1.0, 0.5}; // Legacy on, transposed up
        stored.randomFlags = 0x3F;
        EXPECT_TRUE(storeUserDefaults(stored));

        PatternFile file;
        file.steps.resize(5);
        file.steps[0].note = 30;
        file.name = "Night line";
        // The pattern file carries 0.5 for each of its parameters, and the second test reads Cut
        // Off as 0.5 from it.
        file.params.assign(PatternFile::kMaxParams, 0.5f);
        file.legacy = 0.0f; // overrides the stored Legacy, as it comes later
        const std::string folder = home.path() + "/data/Veldrinax/Brakmor/Patterns/USER";
        std::filesystem::create_directories(folder);
        const std::vector<uint8_t> bytes = file.toBytes();
        std::ofstream(folder + "/userdefault.303", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // home is declared before config and data, so it exists when their values are built from its
    // path, and it is removed only after both variables are restored.
    TempFolder home;
    ScopedEnv config{"XDG_CONFIG_HOME", (home.path() + "/config").c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (home.path() + "/data").c_str()};
};

TEST_F(EngineMaker, ABareEngineIgnoresTheUsersFiles)
{
    BrakmorSynth bare;
    for (uint32_t id = 0; id < kNumParams; ++id)
        EXPECT_EQ(bare.getParameter(id), BrakmorSynth::startValue(id)) << id;
    EXPECT_EQ(bare.getRandomFlags(), kFactoryRandomFlags);
    EXPECT_EQ(bare.editPattern()->length, 16);
    EXPECT_NE(bare.editPattern()->name, "Night line");
}

TEST_F(EngineMaker, TheMakerAppliesTheSettingsThenTheDefaultPattern)
{
    const std::unique_ptr<BrakmorSynth> made = makeEngine();
    // stored.params follow kStoredSettings order, so index 1 gives Velocity Threshold 0.25 and
    // index 4 gives MIDI Out Transpose 0.75.
    EXPECT_EQ(made->getParameter(kVelocityThreshold), 0.25f);
    EXPECT_EQ(made->getParameter(kMidiOutTranspose), 0.75f);
    EXPECT_EQ(made->getRandomFlags(), 0x3F);
    EXPECT_EQ(made->midiOutput().write, 0) << "the stored transposition sends no note-offs";

    EXPECT_EQ(made->editPattern()->name, "Night line");
    EXPECT_EQ(made->editPattern()->length, 5);
    EXPECT_EQ(made->getParameter(kCutOff), 0.5f);
    EXPECT_EQ(made->getParameter(kLegacy), 0.0f) << "the default pattern's Legacy comes after the settings'";
    EXPECT_EQ(made->getParameter(kSlideTime), 0.5f) << "the default pattern leaves the stored Slide Time";
    // 0.125 × 60000 + 5512.5 = 13012.5, which the int32_t cast cuts to 13012, the rounded number
    // of glide samples heard.
    EXPECT_EQ(std::lround(heardGlideSamples(*made)), int32_t(0.125f * 60000.0f + 5512.5));
}

} // namespace
