/*
 * Builds the standalone parameter table and checks what it describes. The tests cover display
 * texts at chosen normalised values, names, units, step counts and automation flags across all
 * slots. They also cover how a bare descriptor's step count and display type follow setRange,
 * setMinimum, setMaximum and addEntry.
 */
#include <gtest/gtest.h>

#include "BrakmorParamTable.h"

namespace {

// Each test gets a freshly built table.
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
    // Each case is a slot id, a normalised value and the exact expected text; trailing spaces
    // count.
    const Case cases[] = {
        {0, 1.0f, "0.0000"},    {0, 0.5f, "-6.0206"},    {0, 0.0f, "-inf"},      {2, 0.5f, "0.0000"},
        {2, 1.0f, "12.0000"},   {3, 0.25f, "0.2500"},    {8, 0.501f, "51"},      {10, 0.0f, "1"},
        {10, 1.0f, "64"},       {27, 0.5f, "170"},       {36, 0.5f, "0"},        {36, 0.0f, "-24"},
        {15, 0.99f, "Off"},     {15, 1.0f, "On"},        {23, 0.75f, "Crunch"},  {23, 0.3f, "Clip "},
        {26, 1.0f, "Arp"},      {29, 0.0f, "Vovozidi"},  {29, 1.0f, "Vovozidi"}, {11, 1.0f, "Auto"},
        {14, 1.0f, "32"},       {41, 1.0f, "12"},        {13, 0.125f, "0.1250"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getParamDescriptor(t, c.id)->getDisplayText(c.x), c.text) << c.id << " at " << c.x;
}

TEST(StandaloneParamTable, NamesUnitsAndAutomation)
{
    const ParamTable t = table();
    EXPECT_EQ(getParamDescriptor(t, 42), nullptr);
    EXPECT_EQ(getParamDescriptor(t, -1), nullptr);
    int automatable = 0;
    // Every slot below kNumParamSlots must have a descriptor, with a name of at most nine
    // characters.
    for (int id = 0; id < kNumParamSlots; ++id) {
        const ParamDescriptor* d = getParamDescriptor(t, id);
        ASSERT_NE(d, nullptr);
        EXPECT_LE(d->name.size(), 9u);
        automatable += d->automatable;
    }
    EXPECT_EQ(automatable, 42 - 7); // 30..34, 39, 40
    EXPECT_EQ(getParamDescriptor(t, 13)->name, "Default");
    EXPECT_EQ(getParamDescriptor(t, 0)->unit, "dB");
    EXPECT_EQ(getParamDescriptor(t, 27)->unit, "BPM");
    EXPECT_EQ(getParamDescriptor(t, 8)->unit, "%");
    EXPECT_EQ(getParamDescriptor(t, 3)->stepCount, 0);
    EXPECT_FALSE(getParamDescriptor(t, 40)->automatable);
    EXPECT_TRUE(getParamDescriptor(t, 41)->automatable);
}

TEST(StandaloneParamTable, DescriptorRules)
{
    ParamDescriptor d;
    EXPECT_EQ(d.name, "Default");
    // The step count counts whole values from the minimum to the maximum: 0 to 10 gives 11, and 5
    // to 10 gives 6.
    d.setMaximum(10);
    EXPECT_EQ(d.stepCount, 11);
    d.setMinimum(5);
    EXPECT_EQ(d.stepCount, 6);
    // Adding an entry switches to list display, and the step count becomes the number of entries.
    d.addEntry("a");
    EXPECT_EQ(d.displayType, kListDisplay);
    EXPECT_EQ(d.stepCount, 1);
    ParamDescriptor odd;
    // An unknown display type yields empty text.
    odd.displayType = static_cast<ParamDisplayType>(9);
    EXPECT_EQ(odd.getDisplayText(0.5f), "");
    ParamDescriptor big;
    big.displayType = kIntegerDisplay;
    // A range too wide for the text also yields empty text.
    big.setRange(0, 100000000);
    EXPECT_EQ(big.getDisplayText(1.0f), ""); // beyond what the text may show
}

} // namespace
