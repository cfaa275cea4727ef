#pragma once
#include <array>
#include <cstdint>
#include <span>

// The host-visible parameter set of the VST3 controller, as data: one row per parameter
// in the order of registration.

enum class ParamKind { Plain, List, Range };

// Bit values of the VST3 parameter flags.
enum ParamFlag : int32_t {
    kFlagAutomate = 1,
    kFlagReadOnly = 2,
    kFlagList = 8,
    kFlagHidden = 16,
};

struct ParameterSpec {
    uint32_t id;
    const char* title;
    ParamKind kind;
    const char* units;
    int32_t stepCount;
    double defaultNormalized;             // for a range: derived from defaultPlain
    int32_t flags;                        // as the .vst3 form declares them
    std::span<const char* const> strings; // list entries
    double minPlain = 0.0;                // range only
    double maxPlain = 1.0;
    double defaultPlain = 0.0;
};

constexpr int kNumHostParameters = 41;

const std::array<ParameterSpec, kNumHostParameters>& parameterTable();

// The row for an id, or null (id 13 and ids beyond 41 have none).
const ParameterSpec* findParameterSpec(uint32_t id);

// In a PreSonus host "SyncType" and ids 34 to 41 are freed for automation.
int32_t presonusFlags(uint32_t id, int32_t flags);

// The value a parameter takes right after creation: a new engine's ("Pattern Sync" starts at
// "AUTO").
double initialNormalized(const ParameterSpec& spec);
