/*
 * Compares the parameter table with a hand-written golden list, entry by entry in registration
 * order: id, title, kind, units, step count, normalized default, the table's flags, the flags
 * presonusFlags derives from id and flags, and the list strings. The golden order is not sorted by
 * id (26 follows 9, 20 comes before 19, 28 before 27), so a table that matched only by id would
 * still fail. A second test checks lookup by id, the plain range of one stepped parameter and the
 * initial normalized values.
 */
#include <gtest/gtest.h>

#include "ParameterTable.h"

#include <string>
#include <vector>

namespace {

// Short names for the flag bits so that each golden row fits on one line.
constexpr int32_t A = kFlagAutomate, L = kFlagList, R = kFlagReadOnly, H = kFlagHidden;

// vst3Flags is compared with the table's flags and presonusFlags with presonusFlags(id, flags);
// the two differ for SyncType and ids 34 to 41, where the table holds R or R | H and presonusFlags
// gives A.
struct Golden {
    uint32_t id;
    std::string title;
    ParamKind kind;
    std::string units;
    // For Nb Step, 63 steps give 64 plain values, 1 to 64, as the lookup test below confirms.
    int32_t steps;
    // The default is normalized: Nb Step's 15/63 is plain 1 + 15 = 16.
    double def;
    int32_t vst3Flags;
    int32_t presonusFlags;
    std::vector<std::string> strings;
};

// The .vst3 form's parameter set in order of registration.
const Golden kGolden[] = {
    {0, "Volume", ParamKind::Plain, "dB", 0, 1.0, A, A, {}},
    {1, "Waveform", ParamKind::List, "", 1, 0.0, A | L, A | L, {"Saw", "Square"}},
    {2, "Tuning", ParamKind::Plain, "", 0, 0.5, A, A, {}},
    {3, "CutOff", ParamKind::Plain, "", 0, 0.15, A, A, {}},
    {4, "Resonance", ParamKind::Plain, "", 0, 1.0, A, A, {}},
    {5, "Env Mod", ParamKind::Plain, "", 0, 0.1, A, A, {}},
    {6, "Decay", ParamKind::Plain, "", 0, 0.9, A, A, {}},
    {7, "Accent", ParamKind::Plain, "", 0, 1.0, A, A, {}},
    {8, "Gate", ParamKind::Plain, "", 0, 0.5, A, A, {}},
    {9, "Groove", ParamKind::Plain, "", 0, 0.0, A, A, {}},
    {26, "SyncType", ParamKind::List, "", 3, 0.0, R, A, {"HostSync", "Internal", "MIDI In", "Arp"}},
    {10, "Nb Step", ParamKind::Range, "steps", 63, 15.0 / 63.0, A | L, A | L, {}},
    {11, "Pattern Sync", ParamKind::List, "", 4, 0.0, A, A, {"Free", "1 Step", "1 BEAT", "1 BAR", "AUTO"}},
    {12, "Slide Time", ParamKind::Plain, "ms", 0, 0.0, A, A, {}},
    {14, "Pattern Trigger", ParamKind::Plain, "", 31, 0.0, A | L, A | L, {}},
    {15, "Delay", ParamKind::Plain, "", 1, 0.0, A, A, {}},
    {16, "Delay Sync", ParamKind::Plain, "", 1, 1.0, A, A, {}},
    {17, "Delay Ping Pong", ParamKind::Plain, "", 1, 0.0, A, A, {}},
    {18, "Delay Time", ParamKind::Plain, "", 0, 0.5, A, A, {}},
    {20, "Delay Feedback", ParamKind::Plain, "", 0, 0.3, A, A, {}},
    {19, "Delay Volume", ParamKind::Plain, "", 0, 0.3, A, A, {}},
    {21, "Delay Tune", ParamKind::Plain, "", 0, 0.5, A, A, {}},
    {22, "Disto", ParamKind::Plain, "", 1, 0.0, A, A, {}},
    {23,
     "Disto Select",
     ParamKind::List,
     "",
     4,
     0.0,
     A,
     A,
     {"Overdrive", "Clip Inferno", "Hot Valve", "Ultracrunch", "Bit Reducer"}},
    {24, "Disto Param1", ParamKind::Plain, "", 0, 0.0, A, A, {}},
    {25, "Disto Param2", ParamKind::Plain, "", 0, 0.5, A, A, {}},
    {28, "Record Pattern", ParamKind::Plain, "", 1, 0.0, A, A, {}},
    {27, "Internal Tempo", ParamKind::Range, "", 260, 80.0 / 260.0, A, A, {}},
    {29, "RandomCustom", ParamKind::Plain, "", 5, 0.0, R | H, R | H, {}},
    {30, "HostPlaying", ParamKind::Plain, "", 1, 0.0, R | H, R | H, {}},
    {31, "InternalPlaying", ParamKind::Plain, "", 1, 0.0, R | H, R | H, {}},
    {32, "HostTempo", ParamKind::Plain, "", 0, 0.0, R | H, R | H, {}},
    {33, "PitchBend", ParamKind::Plain, "", 0, 0.5, R | H, R | H, {}},
    {34, "Legacy", ParamKind::Plain, "", 0, 0.0, R | H, A, {}},
    {35, "Velocity Threshold", ParamKind::Plain, "", 0, 0.6725, R | H, A, {}},
    {36, "Midi Out Transpose", ParamKind::Plain, "", 0, 0.5, R | H, A, {}},
    {37, "Velocity Accent", ParamKind::Plain, "", 0, 1.0, R | H, A, {}},
    {38, "Velocity No Accent", ParamKind::Plain, "", 0, 0.5, R | H, A, {}},
    {39, "Cutoff Raise", ParamKind::Plain, "", 0, 1.0, R | H, A, {}},
    {40, "MIDI Assign", ParamKind::Plain, "", 0, 0.0, R | H, A, {}},
    {41, "Pitchbend range", ParamKind::Plain, "", 0, 1.0, R | H, A, {}},
};

} // namespace

TEST(ParameterTable, MatchesTheGoldenSetInRegistrationOrder)
{
    const auto& table = parameterTable();
    // Asserted rather than expected so that the loop never indexes past the end of kGolden.
    ASSERT_EQ(std::size(kGolden), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& g = kGolden[i];
        const auto& s = table[i];
        // Tags any failure in this iteration with the parameter's title.
        SCOPED_TRACE(g.title);
        EXPECT_EQ(s.id, g.id);
        EXPECT_EQ(s.title, g.title);
        EXPECT_EQ(s.kind, g.kind);
        EXPECT_EQ(s.units, g.units);
        EXPECT_EQ(s.stepCount, g.steps);
        EXPECT_DOUBLE_EQ(s.defaultNormalized, g.def);
        EXPECT_EQ(s.flags, g.vst3Flags);
        EXPECT_EQ(presonusFlags(s.id, s.flags), g.presonusFlags);
        // Copied into a vector of std::string so that the comparison does not depend on the
        // container type the table uses for its strings.
        EXPECT_EQ(std::vector<std::string>(s.strings.begin(), s.strings.end()), g.strings);
    }
}

TEST(ParameterTable, LookupAndInitialValues)
{
    // 13 is the one gap in the ids 0 to 41, and 42 lies past the highest id.
    EXPECT_EQ(findParameterSpec(13), nullptr);
    EXPECT_EQ(findParameterSpec(42), nullptr);
    ASSERT_NE(findParameterSpec(41), nullptr);
    EXPECT_STREQ(findParameterSpec(41)->title, "Pitchbend range");

    const auto* nbStep = findParameterSpec(10);
    ASSERT_NE(nbStep, nullptr);
    // Plain range 1 to 64 with default 16, which is 1 + 63 × 15/63.
    EXPECT_EQ(nbStep->minPlain, 1.0);
    EXPECT_EQ(nbStep->maxPlain, 64.0);
    EXPECT_EQ(nbStep->defaultPlain, 16.0);

    // "Pattern Sync" is created with default "Free" and then set to "AUTO".
    EXPECT_EQ(initialNormalized(*findParameterSpec(11)), 1.0);
    // Waveform and Volume start at their golden defaults, 0.0 and 1.0.
    EXPECT_EQ(initialNormalized(*findParameterSpec(1)), 0.0);
    EXPECT_EQ(initialNormalized(*findParameterSpec(0)), 1.0);
}
