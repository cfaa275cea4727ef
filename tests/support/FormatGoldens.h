#pragma once
// A fixed engine state unlike any factory one (several patterns of every length and kind of
// step, named, and no parameter at its default), and byte comparison of what a writer makes
// of it with the files in data/formats. BRAKMOR_REGENERATE_GOLDEN=1 rewrites those files
// from the current code instead; any other change of a written byte fails.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BrakmorSynth.h"
#include "PatternMessage.h"

namespace formats {

// Both the bank's selectable part and the slots above it.
inline constexpr int32_t kPatternSlots[] = {0, 3, 5, 31, 40, 63};
inline constexpr int32_t kCurrentPattern = 5;
inline constexpr int32_t kRandomFlags = kRandomNotes | kRandomFineTune | kRandomPan | kRandomDelay;
inline constexpr std::array<double, 3> kHidden = {0.25, 0.8125, 0.0625};

inline PatternMessage patternFor(int32_t slot)
{
    PatternMessage m;
    m.index = slot;
    static const int32_t kLengths[] = {16, 7, 13, 64, 1, 33};
    static const char* const kNames[] = {
        "Acid Line",
        "x",
        "Säge & Quadrat 7",
        "",
        "A name longer than any field keeps: it runs on and on past one hundred and twenty-seven "
        "bytes, so every writer has to cut it somewhere",
        "Last"};
    int k = 0;
    while (kPatternSlots[k] != slot)
        ++k;
    m.length = kLengths[k];
    m.name = kNames[k];
    for (int i = 0; i < PatternMessage::kNumSteps; ++i) {
        PatternMessageStep& s = m.steps[i];
        const int r = (i * 7 + k * 11) % 23;
        s.note = r == 3 ? 0 : (i * 5 + k * 13) % 61; // rests, 0 and 60 both occur
        s.slide = uint8_t((i + k) % 3 == 1);
        s.accent = uint8_t((i * k + i) % 4 == 0);
        s.fineTune = double(float((i * 37 + k * 5) % 101) / 100.0f);
        s.fineTime = double(float((i * 13 + k) % 51) / 50.0f);
        s.pan = double(float((i * 29 + k * 3) % 41) / 40.0f);
    }
    return m;
}

// The parameters a state carries that setParameter takes without side effects on the bank.
inline bool isSetting(uint32_t id)
{
    return id != kNbStep && id != 13 && id != kPatternTrigger && id != kRecordPattern &&
           !(id >= kRandomCustom && id <= kPitchBend) && id < kNumParams;
}

inline double settingValue(uint32_t id)
{
    switch (id) {
    case kSyncType:
        return 1.0 / 3.0; // the internal clock
    case kDistoSelect:
        return 0.75;
    case kLegacy:
        return 1.0;
    case kWaveform:
    case kDelay:
    case kDisto:
        return 1.0;
    default:
        return std::fmod(0.11 + 0.37 * double(id), 1.0);
    }
}

// Patterns through the bank's public edit call, then every setting, then the current
// pattern chosen. Random flags are no engine call: a caller sets them its own way.
inline void shapeEngine(BrakmorSynth& synth)
{
    synth.prepare(44100.0, 256);
    for (int32_t slot : kPatternSlots)
        synth.installPatternData(patternFor(slot));
    for (uint32_t id = 0; id < kNumParams; ++id)
        if (isSetting(id))
            synth.setParameter(id, settingValue(id));
    synth.setParameter(kPatternTrigger, (double(kCurrentPattern) + 0.5) / 31.0);
}

inline std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

inline bool regenerating()
{
    const char* regen = std::getenv("BRAKMOR_REGENERATE_GOLDEN");
    return regen && std::string(regen) == "1";
}

// Compares with data/formats/<name>, or rewrites it while regenerating.
inline void expectFormat(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = std::string(BRAKMOR_TEST_DATA) + "/formats/" + name;
    if (regenerating()) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return;
    }
    const std::vector<uint8_t> golden = fileBytes(path);
    ASSERT_FALSE(golden.empty()) << "missing golden file " << path;
    ASSERT_EQ(bytes.size(), golden.size()) << name << " changed length";
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(int(bytes[i]), int(golden[i])) << name << " differs first at byte " << i;
}

} // namespace formats
