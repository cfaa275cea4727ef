#pragma once
// The processor's component state (version 3, also the "b303" bank file) and the records
// that every state and chunk reader shares. Each reader parses into these records and
// checks everything before anything is applied, so a refused input changes nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BrakmorSynth.h"
#include "IBStreamer.h"

namespace StateFormat {
constexpr int64_t kVersion = 3;
constexpr int kLowParams = 29;      // ids 0..28
constexpr uint32_t kHighFirst = 34; // then ids 34..41
constexpr int kHighParams = 8;
constexpr size_t kMaxNameBytes = 127; // what a name may keep
// A stored name may be longer than what is kept (the rest is skipped); beyond this the
// length is taken for garbage.
constexpr int32_t kMaxStoredNameLength = 1 << 16;
} // namespace StateFormat

struct StoredStep {
    int32_t note = 25;
    bool slide = false;
    bool accent = false;
    double fineTune = 0.5;
    double fineTime = 0.5;
    double pan = 0.5;
};

struct StoredPattern {
    int32_t index = 0;
    int32_t length = 1;
    std::array<StoredStep, Pattern::kMaxSteps> steps{};
    std::string name;
};

// One parameter write whose value is known to be finite and within 0..1.
struct ParameterValue {
    uint32_t id;
    double value;
};

struct ProcessorStateData {
    std::vector<ParameterValue> parameters; // stored ids 0..28 and 34..41 with usable values
    int32_t randomFlags = 0;
    std::vector<StoredPattern> patterns;
};

// Sanitisers shared by the readers.
int32_t storedNote(int64_t raw);                     // outside 0..60 becomes a rest
double storedFine(double raw);                       // single precision, clamped to 0..1, NaN the centre
bool usableParameter(double value);                  // finite and within 0..1
std::string storedName(const char* bytes, size_t n); // up to the first zero, at most 127 bytes
// A whole step as read from outside, through the sanitisers above.
StoredStep storedStep(int64_t note, bool slide, bool accent, double fineTune, double fineTime, double pan);

// Writes the whole state; false as soon as one write fails. The plug-in stores "Delay Sync"
// as a switch (0 or 1), the standalone program as its plain value.
bool writeProcessorState(Steinberg::IBStreamer& out, const SavedState& state, bool delaySyncAsSwitch = true);
// Reads a version-3 state from where the stream stands.
std::optional<ProcessorStateData> readProcessorState(Steinberg::IBStreamer& in);
// Same, once the version has been read and found to be 3.
std::optional<ProcessorStateData> readProcessorStateBody(Steinberg::IBStreamer& in);

// Writes patterns into the existing bank slots: length, the stored steps (fine values
// only with withFineValues), name.
void applyStoredPatterns(BrakmorSynth& synth, const std::vector<StoredPattern>& patterns, bool withFineValues);
// Random flags, patterns, then the parameters except "Nb Step" (the lengths come with the patterns).
void applyProcessorState(BrakmorSynth& synth, const ProcessorStateData& state);
