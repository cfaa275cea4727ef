#pragma once
#include <cstdint>

#include "KeyStamps.h"
#include "rt/Relaxed.h"

// The note state of the direct (MIDI In) voice; its sound shares the bass voice's members.
// Audio thread only, except the reset request.
struct MidiInVoice {
    static constexpr int32_t kReleaseSamples = 441;
    static constexpr int32_t kDeclickSamples = 110;

    KeyStamps held;
    uint8_t playing = 0;
    uint8_t releasing = 0;
    double releaseGain = 1.0;
    int32_t samplesSinceNote = 0;
    float declickOffset = 0.0f;
    double declickStep = 1.0 / kReleaseSamples;
    float lastOutput = 0.0f;
    uint8_t rendered = 0; // the render played this block's notes
    // Set when the sync type becomes MIDI In (on either thread); served by the render.
    Relaxed<uint8_t> resetRequest{0};
};
