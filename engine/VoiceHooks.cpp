#include <algorithm>
#include <cmath>

#include "BrakmorSynth.h"

// The facade's side of the voice hooks: what the engine does around the voice.

void BrakmorSynth::voicePrepare()
{
    // The transport carries the rate the engine renders at, whatever a host's context says.
    transport.sampleRate = sampleRate;
    transport.samplesPerBeat = sampleRate * 60.0 / validTempo(transport.tempo);
    voice.prepare(sampleRate, maxBlock);
    distoTypeRamp.setSampleRate(sampleRate);
    distoOnOffRamp.setSampleRate(sampleRate);
    panRamp.setSampleRate(sampleRate);
}

// Out of line, as the clock's loop keeps its registers for the samples.
void BrakmorSynth::voiceBeginBlock(int32_t n, double sr)
{
    voice.beginBlock({param[kCutOff], param[kEnvMod], param[kAccent], param[kTuning], param[kDecay], param[kResonance],
                      param[kWaveform] != 0.0f, param[kLegacy] != 0.0f, wavetableFlag != 0.0f, pitchBendFactor},
                     n, sr, frequency, renderingAt44k);
}

// The note to play is the clock's: it sets the frequency and the gate, the voice the rest.
void BrakmorSynth::voiceRetrigger(const PatternStep& s)
{
    gliding = 0;
    const int32_t note = s.note == 0 ? 0 : std::clamp(s.note + int32_t(arpTranspose), 1, 60);
    frequency = noteFrequency[note] * double(fineTuneTable[fineTuneIndex(s.fineTune)]);
    voiceOff = frequency == 0.0 ? 1 : 0;
    voice.retrigger();
}

void BrakmorSynth::voiceGlide(const PatternStep& s)
{
    gliding = 1;
    const int32_t note = std::clamp(s.note + int32_t(arpTranspose), 1, 60);
    const double target = double(fineTuneTable[fineTuneIndex(s.fineTune)]) * noteFrequency[note];
    voice.glide(frequency, target, param[kTuning], int32_t(samplesPerStep));
}

void BrakmorSynth::panRampStart()
{
    panRamp.start(float(lastPanLeft), float(lastPanRight));
    panRamp.position = 0;
}
