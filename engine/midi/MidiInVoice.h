#pragma once
#include <cstdint>

#include "KeyStamps.h"
#include "MidiInQueue.h"
#include "dsp/BassVoice.h"
#include "rt/Relaxed.h"

// The note state of the direct (MIDI In) voice, which plays its notes on the bass voice.
// Audio thread only, except the reset request.
struct MidiInVoice {
    static constexpr int32_t kReleaseSamples = 441;
    static constexpr int32_t kDeclickSamples = 110;

    // What a note plays on: the voice, the frequency it shares with the sequencer, and what
    // a note reads of the engine.
    struct Drive {
        BassVoice& voice;
        double& frequency;
        const double* noteFrequency; // by note 0..60
        float velocityThreshold;     // the knob, 0..1
        bool cutoffRaise;
        float tuning;
        int32_t glideLength;
    };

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

    // A note-on or note-off of a valid key; a queued note-off is played at a fixed velocity.
    void play(const Drive& d, const MidiInEvent& e, bool queued);
    // Serves the reset request at a block start.
    void serveReset();
    // Sample i of a block that beginDirectBlock started on the voice at hz.
    inline float sample(BassVoice& voice, int32_t i, double sr, const double& hz, double& frequency,
                        int32_t glideLength);

private:
    void noteOn(const Drive& d, int32_t key, int32_t velocity);
    void noteOff(const Drive& d, int32_t key, int32_t velocity);
    void glideTo(const Drive& d, int32_t key);
};

__attribute__((always_inline)) inline float
MidiInVoice::sample(BassVoice& voice, int32_t i, double sr, const double& hz, double& frequency, int32_t glideLength)
{
    if (releasing) {
        releaseGain -= 1.0 / kReleaseSamples;
        if (releaseGain <= 0.0) {
            releaseGain = 0.0;
            releasing = 0;
            playing = 0;
            voice.clearFilter();
        }
    }
    if (declickOffset != 0.0f) {
        const bool above = declickOffset > 0.0f;
        declickOffset = float(double(declickOffset) - declickStep);
        if (above ? declickOffset <= 0.0f : declickOffset >= 0.0f)
            declickOffset = 0.0f;
    }
    voice.subBlockStart(i, frequency);
    if (!playing)
        return 0.0f;

    voice.advanceDirect(hz);
    if (samplesSinceNote >= glideLength)
        voice.stopGlide();
    const float out = float((voice.outputDirect(i, sr, hz, frequency) + double(declickOffset)) * releaseGain);
    lastOutput = out;
    ++samplesSinceNote;
    return out;
}
