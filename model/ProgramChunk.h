#pragma once
// The version-3 byte chunk of the standalone program's object (all 42 parameters, the bank,
// the random flags and the hidden editor settings). The plug-in reads it from NKS presets.
#include <cstdint>
#include <optional>
#include <vector>

#include "MessagePayloads.h"
#include "ProcessorState.h"

namespace ProgramFormat {
constexpr uint8_t kVersion = 3;
constexpr int kMaxParams = 42;
constexpr int kNameField = 127;
constexpr int kStepSize = 27;
constexpr int kHiddenCount = 3;
} // namespace ProgramFormat

struct ProgramChunkData {
    std::vector<float> values; // ids 0..count-1, as stored
    std::vector<StoredPattern> patterns;
    int32_t randomFlags = 0;
    std::array<double, ProgramFormat::kHiddenCount> hidden{}; // missing ones are 0
};

// The whole buffer is checked before anything is returned; every read stays inside size.
std::optional<ProgramChunkData> parseProgramChunk(const void* data, int64_t size);

// Parameters (all but "RandomCustom" and unusable values), patterns, random flags, the
// step-positions-dirty flag; returns what "UpdateControllerParams" carries.
ControllerParamsMessage applyProgramChunk(BrakmorSynth& synth, const ProgramChunkData& chunk);

// The writer's layout: zero-filled, 42 values, every bank pattern, flags, 3 hidden values.
std::vector<uint8_t> writeProgramChunk(const SavedState& state,
                                       const std::array<double, ProgramFormat::kHiddenCount>& hidden);
