/*
 * Checks the parameter table that buildParamTable fills. Each test builds its own ParamTable
 * through table(), looks up slots with getParamDescriptor, and compares each descriptor's fields
 * and getDisplayText results with fixed expectations. One test samples display texts at chosen
 * positions. One checks lookup bounds, name lengths and the automation count, and one walks all
 * kNumParamSlots slots at 0, 0.5 and 1. The last works on lone ParamDescriptor objects to pin down
 * the range, entry and display-type rules.
 */
#include <gtest/gtest.h>

#include "BrakmorParamTable.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Returns the table by value, so every test works on a freshly built copy and no test sees
// another's changes.
ParamTable table()
{
    ParamTable t;
    buildParamTable(t);
    return t;
}

TEST(StandaloneParamTable, DisplayTexts)
{
    const ParamTable t = table();
    struct Case {
        int id;
        float x;
        const char* text;
    };
    // Worked cases: slot 0 shows decibels, so 0.5 gives 20·log10(0.5) ≈ -6.0206 and 0 gives
    // "-inf". Slot 2 spreads 0..1 over -12..12, so 0.5 shows 0 and 1 shows 12. Slot 15 still shows
    // "Off" at 0.99 and reaches "On" only at 1.0. Texts are compared exactly, trailing spaces
    // included.
    const Case cases[] = {
        {0, 1.0f, "0.0000"},  {0, 0.5f, "-6.0206"},   {0, 0.0f, "-inf"},      {2, 0.5f, "0.0000"},
        {2, 1.0f, "12.0000"}, {3, 0.25f, "0.2500"},   {8, 0.501f, "51"},      {10, 0.0f, "1"},
        {10, 1.0f, "64"},     {27, 0.5f, "170"},      {36, 0.5f, "0"},        {36, 0.0f, "-24"},
        {15, 0.99f, "Off"},   {15, 1.0f, "On"},       {23, 0.75f, "Crunch"},  {23, 0.3f, "Clip "},
        {26, 1.0f, "Arp"},    {29, 0.0f, "Vovozidi"}, {29, 1.0f, "Vovozidi"}, {11, 1.0f, "Auto"},
        {14, 1.0f, "32"},     {41, 1.0f, "12"},       {13, 0.125f, "0.1250"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getParamDescriptor(t, c.id)->getDisplayText(c.x), c.text) << c.id << " at " << c.x;
}

TEST(StandaloneParamTable, NamesUnitsAndAutomation)
{
    const ParamTable t = table();
    // Lookup is bounded on both sides: 42 is one past the last slot (the full walk below has 42
    // rows) and -1 is below the first, and both give nullptr.
    EXPECT_EQ(getParamDescriptor(t, 42), nullptr);
    EXPECT_EQ(getParamDescriptor(t, -1), nullptr);
    int automatable = 0;
    for (int id = 0; id < kNumParamSlots; ++id) {
        const ParamDescriptor* d = getParamDescriptor(t, id);
        // ASSERT rather than EXPECT, because the next lines dereference d.
        ASSERT_NE(d, nullptr);
        // Every slot name fits in nine characters.
        EXPECT_LE(d->name.size(), 9u);
        automatable += d->automatable;
    }
    // The 42 slots minus the seven that the full walk below marks as not automatable.
    EXPECT_EQ(automatable, 42 - 7); // 30..34, 39, 40
    EXPECT_EQ(getParamDescriptor(t, 13)->name, "Default");
    EXPECT_EQ(getParamDescriptor(t, 0)->unit, "dB");
    EXPECT_EQ(getParamDescriptor(t, 27)->unit, "BPM");
    EXPECT_EQ(getParamDescriptor(t, 8)->unit, "%");
    EXPECT_EQ(getParamDescriptor(t, 3)->stepCount, 0);
    EXPECT_FALSE(getParamDescriptor(t, 40)->automatable);
    EXPECT_TRUE(getParamDescriptor(t, 41)->automatable);
}

// Every slot of the table: name, unit, type, range or entries, automation, and the text shown
// at the bottom, middle and top of its range.
TEST(StandaloneParamTable, EverySlotAsTheTableGivesIt)
{
    const ParamTable t = table();
    struct Slot {
        int id;
        const char* name;
        const char* unit;
        ParamDisplayType type;
        int steps;
        std::vector<std::string> entries;
        bool automatable;
        std::array<const char*, 3> shown; // at 0, 0.5 and 1
    };
    // Short aliases for the four display types keep each slot row on one line.
    const auto F = kFloatDisplay, I = kIntegerDisplay, L = kListDisplay, D = kDecibelDisplay;
    const std::vector<std::string> offOn = {"Off", "On"};
    const std::array<const char*, 3> unitFloat = {"0.0000", "0.5000", "1.0000"};
    const std::array<const char*, 3> percent = {"0", "50", "100"};
    // Two-entry lists still show the first entry at the midpoint; only the top of the range shows
    // the second.
    const std::array<const char*, 3> offOnShown = {"Off", "Off", "On"};
    // One row per slot in id order. The size check below ties this list to kNumParamSlots, so a
    // slot added to the table fails the test until it gets a row here.
    const std::vector<Slot> slots = {
        {0, "Volume", "dB", D, 0, {}, true, {"-inf", "-6.0206", "0.0000"}},
        {1, "Waveform", "", L, 2, {"Saw", "Square"}, true, {"Saw", "Saw", "Square"}},
        {2, "Tuning", "", F, 25, {}, true, {"-12.0000", "0.0000", "12.0000"}},
        {3, "CutOff", "", F, 0, {}, true, unitFloat},
        {4, "Resonance", "", F, 0, {}, true, unitFloat},
        {5, "Env Mod", "", F, 0, {}, true, unitFloat},
        {6, "Decay", "", F, 0, {}, true, unitFloat},
        {7, "Accent", "", F, 0, {}, true, unitFloat},
        {8, "Gate", "%", I, 101, {}, true, percent},
        {9, "Groove", "%", I, 101, {}, true, percent},
        {10, "Nb Step", "", I, 64, {}, true, {"1", "33", "64"}},
        {11, "Patt Syn", "", L, 5, {"Free", "1 Step", "1 Beat", "1 Bar", "Auto"}, true, {"Free", "1 Beat", "Auto"}},
        {12, "Slide Tm", "", F, 0, {}, true, unitFloat},
        {13, "Default", "", F, 0, {}, true, unitFloat},
        {14, "Patt Trg", "", I, 32, {}, true, {"1", "17", "32"}},
        {15, "Delay", "", L, 2, offOn, true, offOnShown},
        {16, "Dly Sync", "", L, 2, offOn, true, offOnShown},
        {17, "Dly Ster", "", L, 2, offOn, true, offOnShown},
        {18, "Dly Time", "", F, 0, {}, true, unitFloat},
        {19, "Dly Vol", "", I, 101, {}, true, percent},
        {20, "Dly Fd", "", I, 101, {}, true, percent},
        {21, "Dly Filt", "", F, 0, {}, true, unitFloat},
        {22, "Disto", "", L, 2, offOn, true, offOnShown},
        {23,
         "Dist Sel",
         "",
         L,
         5,
         {"Overdrive", "Clip ", "Valve", "Crunch", "Bit Crsh"},
         true,
         {"Overdrive", "Valve", "Bit Crsh"}},
        {24, "Disto Amt", "", I, 101, {}, true, percent},
        {25, "Dist Prm", "", I, 101, {}, true, percent},
        {26, "Syn Type", "", L, 4, {"Host Syn", "Internal", "Midi In", "Arp"}, true, {"Host Syn", "Internal", "Arp"}},
        {27, "Int Bpm", "BPM", I, 261, {}, true, {"40", "170", "300"}},
        {28, "Rec Patt", "", L, 2, offOn, true, offOnShown},
        {29, "Randomiz", "", L, 1, {"Vovozidi"}, true, {"Vovozidi", "Vovozidi", "Vovozidi"}},
        {30, "Default", "", F, 0, {}, false, unitFloat},
        {31, "Default", "", F, 0, {}, false, unitFloat},
        {32, "Default", "", F, 0, {}, false, unitFloat},
        {33, "Default", "", F, 0, {}, false, unitFloat},
        {34, "Legacy", "", F, 0, {}, false, unitFloat},
        {35, "VelAcThr", "", I, 108, {}, true, {"10", "64", "117"}},
        {36, "Transpos", "", I, 49, {}, true, {"-24", "0", "24"}},
        {37, "Acc Vel", "", I, 128, {}, true, {"0", "64", "127"}},
        {38, "NoAccVel", "", I, 128, {}, true, {"0", "64", "127"}},
        {39, "CtfRaise", "", L, 2, offOn, false, offOnShown},
        {40, "CCAssign", "", L, 2, offOn, false, offOnShown},
        {41, "PBnd Rng", "", I, 13, {}, true, {"0", "6", "12"}},
    };
    ASSERT_EQ(slots.size(), size_t(kNumParamSlots));
    for (const Slot& s : slots) {
        // Names the slot in every failure inside this iteration.
        SCOPED_TRACE(s.name + std::string(" ") + std::to_string(s.id));
        const ParamDescriptor* d = getParamDescriptor(t, s.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->name, s.name);
        EXPECT_EQ(d->unit, s.unit);
        EXPECT_EQ(d->displayType, s.type);
        EXPECT_EQ(d->stepCount, s.steps);
        EXPECT_EQ(d->entries, s.entries);
        EXPECT_EQ(d->automatable, s.automatable);
        EXPECT_EQ(d->getDisplayText(0.0f), s.shown[0]);
        EXPECT_EQ(d->getDisplayText(0.5f), s.shown[1]);
        EXPECT_EQ(d->getDisplayText(1.0f), s.shown[2]);
    }
}

TEST(StandaloneParamTable, DescriptorRules)
{
    // A default-built descriptor carries the name "Default".
    ParamDescriptor d;
    EXPECT_EQ(d.name, "Default");
    // The step count follows the range as maximum − minimum + 1: maximum 10 gives 11, so the
    // default minimum is 0, and then minimum 5 gives 10 − 5 + 1 = 6.
    d.setMaximum(10);
    EXPECT_EQ(d.stepCount, 11);
    d.setMinimum(5);
    EXPECT_EQ(d.stepCount, 6);
    // Adding an entry turns the descriptor into a list, and the step count becomes the entry
    // count, one here.
    d.addEntry("a");
    EXPECT_EQ(d.displayType, kListDisplay);
    EXPECT_EQ(d.stepCount, 1);
    ParamDescriptor odd;
    // A display type outside the four known values yields empty text.
    odd.displayType = static_cast<ParamDisplayType>(9);
    EXPECT_EQ(odd.getDisplayText(0.5f), "");
    ParamDescriptor big;
    big.displayType = kIntegerDisplay;
    // At the top of a range this wide, the integer text is expected to be empty rather than the
    // number.
    big.setRange(0, 100000000);
    EXPECT_EQ(big.getDisplayText(1.0f), ""); // beyond what the text may show
}

} // namespace
