/*
 * Checks how a newly made engine takes its user settings from values stored under a current-user
 * registry key. Each test writes raw doubles or 32-bit ints as binary values, calls makeEngine,
 * and reads back parameters, random flags and the no-bypass-detect switch. The "active" value
 * gates most settings, while "nobypassdetect" applies either way. Values of the wrong size, NaN,
 * or beyond a float's range count as missing and leave factory defaults, such as 0.6725 for the
 * velocity threshold.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EngineMaker.h"
#include "TempFolder.h"
#include "WinRegistry.h"
#include "EngineRig.h"

using namespace win;

namespace {

class UserSettings : public ::testing::Test {
protected:
    ScopedRegistry reg;
    HKEY key = nullptr;

    // Opens or creates the settings key before each test; TearDown closes the handle.
    void SetUp() override
    {
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\settings", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(key); }

    // Stores the eight raw bytes of a double; setInt stores four, and a four-byte value under a
    // double's name is ignored.
    void setDouble(const char* name, double v)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&v), sizeof v), ERROR_SUCCESS);
    }
    void setInt(const char* name, int32_t v)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&v), sizeof v), ERROR_SUCCESS);
    }
};

TEST_F(UserSettings, ActiveSettingsReplaceTheDefaults)
{
    setDouble("active", 1.0);
    setDouble("legacy", 1.0);
    setDouble("velthrshld", 0.25);
    setDouble("slidetime", 0.5);
    setDouble("cutoffraise", 0.0);
    setDouble("transpose", 0.75);
    setDouble("accentvel", 0.9);
    setDouble("noaccentvel", 0.4);
    setDouble("midiassign", 1.0);
    setDouble("pitchbendrange", 0.5);
    setInt("randomflags", 0x3F);
    const auto s = makeEngine();
    const std::pair<uint32_t, float> expected[] = {
        {kLegacy, 1.0f},           {kVelocityThreshold, 0.25f}, {kSlideTime, 0.5f},
        {kCutoffRaise, 0.0f},      {kMidiOutTranspose, 0.75f},  {kVelocityAccent, 0.9f},
        {kVelocityNoAccent, 0.4f}, {kMidiAssign, 1.0f},         {kPitchbendRange, 0.5f},
    };
    for (const auto& [id, v] : expected)
        EXPECT_FLOAT_EQ(s->getParameter(id), v) << id;
    EXPECT_EQ(s->getRandomFlags(), 0x3F);
    // Worked number: 0.125 × 60000 + 5512.5 = 13012.5, which int32_t cuts to 13012, the glide
    // heard with the stored slide time of 0.5.
    EXPECT_EQ(std::lround(heardGlideSamples(*s)), int32_t(0.125f * 60000.0f + 5512.5));
    EXPECT_EQ(s->midiOutput().write, 0) << "the stored transposition sends no note-offs";
    EXPECT_FALSE(s->noBypassDetect());
}

TEST_F(UserSettings, InactiveSettingsKeepDefaultsButStillApplyNoBypassDetect)
{
    setDouble("active", 0.0);
    setDouble("velthrshld", 0.25);
    setDouble("nobypassdetect", 1.0);
    const auto s = makeEngine();
    // With active at 0 the stored threshold is ignored and the default 0.6725 stays.
    EXPECT_FLOAT_EQ(s->getParameter(kVelocityThreshold), 0.6725f);
    EXPECT_TRUE(s->noBypassDetect());
}

TEST_F(UserSettings, MissingOrMalformedValuesKeepTheirDefaults)
{
    setDouble("active", 1.0);
    setInt("velthrshld", 7); // wrong size
    setDouble("transpose", std::nan(""));
    const auto s = makeEngine();
    EXPECT_FLOAT_EQ(s->getParameter(kVelocityThreshold), 0.6725f);
    EXPECT_FLOAT_EQ(s->getParameter(kMidiOutTranspose), 0.5f);
    EXPECT_FLOAT_EQ(s->getParameter(kPitchbendRange), 1.0f);
    // No random flags are stored, so the factory value 7 stays.
    EXPECT_EQ(s->getRandomFlags(), 7);
}

// Values a float cannot hold would become infinities and then undefined conversions.
TEST_F(UserSettings, ValuesBeyondAFloatAreMissing)
{
    setDouble("active", 1.0);
    setDouble("slidetime", 1e300);
    setDouble("transpose", -1e300);
    setDouble("velthrshld", 1e39);
    setDouble("accentvel", 3.0e38); // a float holds this one: taken as the top
    const auto s = makeEngine();
    EXPECT_EQ(s->getParameter(kSlideTime), 0.0f);
    EXPECT_EQ(s->getParameter(kMidiOutTranspose), 0.5f);
    EXPECT_FLOAT_EQ(s->getParameter(kVelocityThreshold), 0.6725f);
    // 3.0e38 fits a float and is then limited to the top of the range, 1.0.
    EXPECT_EQ(s->getParameter(kVelocityAccent), 1.0f);
    EXPECT_EQ(std::lround(heardGlideSamples(*s)), 5512) << "a step at 120 BPM, the shortest glide";

    setDouble("active", 1e300); // not even the switch counts
    setDouble("slidetime", 0.5);
    const auto inactive = makeEngine();
    // The switch counts as missing, so the settings stay inactive and the slide time of 0.5 is not
    // taken.
    EXPECT_EQ(inactive->getParameter(kSlideTime), 0.0f);
}

TEST(UserSettingsAbsent, NoKeyGivesFactoryValues)
{
    ScopedRegistry reg;
    const auto s = makeEngine();
    EXPECT_FLOAT_EQ(s->getParameter(kVelocityThreshold), 0.6725f);
    EXPECT_FLOAT_EQ(s->getParameter(kMidiOutTranspose), 0.5f);
    EXPECT_FLOAT_EQ(s->getParameter(kPitchbendRange), 1.0f);
    EXPECT_EQ(s->getRandomFlags(), 7);
    EXPECT_FALSE(s->noBypassDetect());
}

} // namespace
