/*
 * Describes each parameter slot for the host: buildParamTable turns the static rows into one
 * ParamDescriptor per slot id, and getDisplayText turns a normalised 0..1 value into text by
 * display type, using minimum and stepCount set either by a range or by the list entries. The
 * descriptors hold no values; callers pass the current one in.
 */
#include "BrakmorParamTable.h"

#include <cmath>
#include <cstdio>

// stepCount counts the integers from minimum to maximum inclusive: 0..100 gives 101, -12..12 gives
// 25.
void ParamDescriptor::setMinimum(int32_t v)
{
    minimum = v;
    stepCount = maximum - minimum + 1;
}

void ParamDescriptor::setMaximum(int32_t v)
{
    maximum = v;
    stepCount = maximum - minimum + 1;
}

void ParamDescriptor::setRange(int32_t lo, int32_t hi)
{
    setMinimum(lo);
    setMaximum(hi);
}

// Each entry makes the parameter a list and sets stepCount to the entry count, overriding any
// range set before.
void ParamDescriptor::addEntry(const std::string& entry)
{
    entries.push_back(entry);
    displayType = kListDisplay;
    stepCount = static_cast<int32_t>(entries.size());
}

std::string ParamDescriptor::getDisplayText(float x) const
{
    char text[64] = {};
    const int32_t n = stepCount;
    switch (displayType) {
    case kFloatDisplay: {
        // Without a range (stepCount 0 or 1) x is shown as it is; with one it is spread over it:
        // Tuning -12..12 and x = 0.5 give -12 + 0.5 * 24 = 0.0000.
        const float v = n > 1 ? float(minimum) + x * float(n - 1) : x;
        std::snprintf(text, sizeof(text), "%.4f", v);
        return text;
    }
    case kIntegerDisplay: {
        // The step is rounded up, not to the nearest.
        const double v = double(minimum) + std::ceil(x * float(n - 1));
        // Gate 0..100 and x = 0.504 give ceil(50.4) = 51; NaN or a result outside these bounds
        // shows as an empty string.
        if (!(v >= -999999.0 && v <= 9999999.0))
            return "";
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(v));
        return text;
    }
    case kListDisplay: {
        // The index is truncated: Waveform has two entries, so any x below 1 shows Saw and only x
        // = 1 shows Square, and a one-entry list always shows its entry. NaN, or an index past the
        // entries, shows err.
        const float i = std::trunc(x * float(n - 1));
        if (!(i >= 0.0f) || i >= float(entries.size()))
            return "err";
        return entries[static_cast<size_t>(i)];
    }
    case kDecibelDisplay: {
        // Zero, negative and NaN values show -inf; otherwise the linear value in decibels, x = 0.5
        // giving -6.0206.
        if (!(x > 0.0f))
            return "-inf";
        std::snprintf(text, sizeof(text), "%.4f", 20.0f * std::log10(x));
        return text;
    }
    }
    return "";
}

namespace {

// lo > hi, as in the 1, 0 rows, means no range: minimum stays 0, maximum 1, and stepCount comes
// from the entries or stays 0.
struct Row {
    int id;
    const char* name;
    const char* unit;
    ParamDisplayType type;
    int lo, hi; // integer and float ranges; lo > hi: none
    std::vector<const char*> entries;
    bool automatable = true;
};

// Each id from 0 to 41 appears exactly once, so buildParamTable fills every slot.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        {0, "Volume", "dB", kDecibelDisplay, 1, 0, {}},
        {1, "Waveform", "", kListDisplay, 1, 0, {"Saw", "Square"}},
        {2, "Tuning", "", kFloatDisplay, -12, 12, {}},
        {3, "CutOff", "", kFloatDisplay, 1, 0, {}},
        {4, "Resonance", "", kFloatDisplay, 1, 0, {}},
        {5, "Env Mod", "", kFloatDisplay, 1, 0, {}},
        {6, "Decay", "", kFloatDisplay, 1, 0, {}},
        {7, "Accent", "", kFloatDisplay, 1, 0, {}},
        {8, "Gate", "%", kIntegerDisplay, 0, 100, {}},
        {9, "Groove", "%", kIntegerDisplay, 0, 100, {}},
        {10, "Nb Step", "", kIntegerDisplay, 1, 64, {}},
        {11, "Patt Syn", "", kListDisplay, 1, 0, {"Free", "1 Step", "1 Beat", "1 Bar", "Auto"}},
        {12, "Slide Tm", "", kFloatDisplay, 1, 0, {}},
        {13, "Default", "", kFloatDisplay, 1, 0, {}},
        {14, "Patt Trg", "", kIntegerDisplay, 1, 32, {}},
        {15, "Delay", "", kListDisplay, 1, 0, {"Off", "On"}},
        {16, "Dly Sync", "", kListDisplay, 1, 0, {"Off", "On"}},
        {17, "Dly Ster", "", kListDisplay, 1, 0, {"Off", "On"}},
        {18, "Dly Time", "", kFloatDisplay, 1, 0, {}},
        {19, "Dly Vol", "", kIntegerDisplay, 0, 100, {}},
        {20, "Dly Fd", "", kIntegerDisplay, 0, 100, {}},
        {21, "Dly Filt", "", kFloatDisplay, 1, 0, {}},
        {22, "Disto", "", kListDisplay, 1, 0, {"Off", "On"}},
        {23, "Dist Sel", "", kListDisplay, 1, 0, {"Overdrive", "Clip ", "Valve", "Crunch", "Bit Crsh"}},
        {24, "Disto Amt", "", kIntegerDisplay, 0, 100, {}},
        {25, "Dist Prm", "", kIntegerDisplay, 0, 100, {}},
        {26, "Syn Type", "", kListDisplay, 1, 0, {"Host Syn", "Internal", "Midi In", "Arp"}},
        {27, "Int Bpm", "BPM", kIntegerDisplay, 40, 300, {}},
        {28, "Rec Patt", "", kListDisplay, 1, 0, {"Off", "On"}},
        {29, "Randomiz", "", kListDisplay, 1, 0, {"Vovozidi"}},
        {30, "Default", "", kFloatDisplay, 1, 0, {}, false},
        {31, "Default", "", kFloatDisplay, 1, 0, {}, false},
        {32, "Default", "", kFloatDisplay, 1, 0, {}, false},
        {33, "Default", "", kFloatDisplay, 1, 0, {}, false},
        {34, "Legacy", "", kFloatDisplay, 1, 0, {}, false},
        {35, "VelAcThr", "", kIntegerDisplay, 10, 117, {}},
        {36, "Transpos", "", kIntegerDisplay, -24, 24, {}},
        {37, "Acc Vel", "", kIntegerDisplay, 0, 127, {}},
        {38, "NoAccVel", "", kIntegerDisplay, 0, 127, {}},
        {39, "CtfRaise", "", kListDisplay, 1, 0, {"Off", "On"}, false},
        {40, "CCAssign", "", kListDisplay, 1, 0, {"Off", "On"}, false},
        {41, "PBnd Rng", "", kIntegerDisplay, 0, 12, {}},
    };
    return table;
}

} // namespace

void buildParamTable(ParamTable& table)
{
    for (const Row& row : rows()) {
        auto d = std::make_unique<ParamDescriptor>();
        d->name = row.name;
        d->unit = row.unit;
        d->displayType = row.type;
        d->automatable = row.automatable;
        // The range is set before the entries, so in a row with both the entry count would win.
        if (row.lo <= row.hi)
            d->setRange(row.lo, row.hi);
        for (const char* entry : row.entries)
            d->addEntry(entry);
        // Placed by row.id, not by row order; each id must lie within 0..41.
        table[size_t(row.id)] = std::move(d);
    }
}

const ParamDescriptor* getParamDescriptor(const ParamTable& table, int32_t index)
{
    // Also null for a slot buildParamTable has not filled.
    if (index < 0 || index >= kNumParamSlots)
        return nullptr;
    return table[size_t(index)].get();
}
