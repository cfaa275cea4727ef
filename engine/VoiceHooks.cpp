#include <algorithm>

#include "BrakmorSynth.h"

// The bass voice's side of the render. The clock calls these in this order per sample:
// voiceSampleBegin, [step starts: voiceRetrigger/voiceGlide, voiceSetAccent],
// voiceSampleAdvance, [gate: voiceGateOff], voiceSampleOutput.

void BrakmorSynth::voiceReset() {}

void BrakmorSynth::buildWavetables() {}

void BrakmorSynth::voicePrepare() {}

void BrakmorSynth::voiceBeginBlock(int32_t, double) {}

void BrakmorSynth::voiceSampleBegin(int32_t) {}

void BrakmorSynth::voiceSampleAdvance(int32_t, double) {}

float BrakmorSynth::voiceSampleOutput(int32_t, double)
{
    return 0.0f;
}

void BrakmorSynth::voiceRetrigger(const PatternStep& s)
{
    voiceOff = s.note == 0 ? 1 : 0;
}

void BrakmorSynth::voiceGlide(const PatternStep&) {}

void BrakmorSynth::voiceSetAccent(const PatternStep&) {}

void BrakmorSynth::voiceGateOff()
{
    voiceOff = 1;
}

void BrakmorSynth::voiceClearState() {}

void BrakmorSynth::voiceClearFilter() {}

void BrakmorSynth::voiceBindWaveform(int32_t) {}

void BrakmorSynth::panRampStart() {}

void BrakmorSynth::panRampApply(double&, double&) {}

void BrakmorSynth::renderMidiVoice(float* left, float* right, int32_t n)
{
    std::fill(left, left + n, 0.0f);
    if (right != left)
        std::fill(right, right + n, 0.0f);
}

void BrakmorSynth::renderMidiVoiceAt44k(float* work, int32_t m)
{
    std::fill(work, work + m, 0.0f);
}

void BrakmorSynth::midiInReset() {}
