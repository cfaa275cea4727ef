#pragma once
// What a save reads of an engine: every parameter as the engine reports it, the bank's
// patterns and the few values the pattern exports write beside the steps. While the audio
// thread owns the engine, the user-interface thread saves from this copy
// (EngineOwner::readable); the engine fills it without allocating.
#include <array>
#include <cstdint>
#include <vector>

#include "EngineTypes.h"
#include "sequencer/Pattern.h"

struct SavedState {
    // Every bank slot, each with room for the longest name.
    SavedState();

    float getParameter(uint32_t id) const { return id < kNumParams ? parameters[id] : 0.0f; }
    // The pattern the edits work on, or none.
    Pattern* editPattern() { return patternAt(currentIndex); }
    const Pattern* editPattern() const { return patternAt(currentIndex); }
    Pattern* patternAt(int32_t i) { return i >= 0 && size_t(i) < patterns.size() ? &patterns[size_t(i)] : nullptr; }
    const Pattern* patternAt(int32_t i) const
    {
        return i >= 0 && size_t(i) < patterns.size() ? &patterns[size_t(i)] : nullptr;
    }

    std::array<float, kNumParams> parameters{};
    std::vector<Pattern> patterns;
    int32_t currentIndex = 0;
    int32_t randomFlags = 0;
    double transportTempo = 120.0; // the host transport's as last written, for the MIDI file
    double internalTempo = 120.0;  // the own clock's
    double grooveOffset = 0.0;
};
