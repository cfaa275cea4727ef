#pragma once
// The byte chunk of the plug-in's versions 1 and 2: behind a "VstW" header in a component
// state, and as an old bank file.
#include "ProcessorState.h"

struct LegacyChunkData {
    int32_t version = 2;
    std::vector<float> values; // ids 0..count-1, as stored
    std::vector<StoredPattern> patterns;
};

namespace LegacyFormat {
constexpr int kMaxParams = 42;
constexpr int kNameField = 127;
} // namespace LegacyFormat

// The plug-in wants at least one pattern; the standalone program also takes none.
std::optional<LegacyChunkData> readLegacyChunk(Steinberg::IBStreamer& in, bool allowNoPatterns = false);

// The parameter writes a chunk stands for: "Pattern Trigger" rescaled by 32/31 (at most 1),
// "RandomCustom" and the slots without a settable parameter left out, unusable values
// dropped. From a "VstW" state "Legacy" is then switched on, on the processor and the
// controller alike.
std::vector<ParameterValue> legacyParameters(const LegacyChunkData& chunk, bool fromVstState);

// Patterns first, then the parameters.
void applyLegacyChunk(BrakmorSynth& synth, const LegacyChunkData& chunk, bool fromVstState);
