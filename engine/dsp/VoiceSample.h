#pragma once
#include "BrakmorSynth.h"

// The clock's per-sample voice hooks, inline in its loop. The clock calls these in this
// order per sample: voiceSampleBegin, [step starts: voiceRetrigger/voiceGlide,
// voiceSetAccent], voiceSampleAdvance, [gate: voiceGateOff], voiceSampleOutput.

__attribute__((always_inline)) inline void BrakmorSynth::voiceSampleBegin(int32_t)
{
    if (!renderingAt44k)
        voice.smoothResonance(param[kResonance]);
}

__attribute__((always_inline)) inline void BrakmorSynth::voiceSampleAdvance(int32_t j, double)
{
    voice.advance(j, voiceAccent, voiceOff, frequency);
}

// voiceSampleAdvance in two parts: at the start of each of the table's sub-blocks, then per sample.
__attribute__((always_inline)) inline void BrakmorSynth::voiceSubBlockStart(int32_t j)
{
    voice.subBlockStart(j, frequency);
}

__attribute__((always_inline)) inline void BrakmorSynth::voiceSampleAdvanceInSubBlock()
{
    voice.advanceInSubBlock(voiceAccent, voiceOff, frequency);
}

inline void BrakmorSynth::voiceGateOff()
{
    voiceOff = 1;
    voice.gateOff();
}

template <int form>
__attribute__((always_inline)) inline float BrakmorSynth::voiceSampleOutput(int32_t j, double sr)
{
    return voice.output<form>(j, sr, frequency, startStopGain);
}
