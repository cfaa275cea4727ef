#pragma once
#include <algorithm>
#include <cmath>

#include "BrakmorSynth.h"

// The bass voice's per-sample part, inline in the clock's loop. The clock calls these in
// this order per sample: voiceSampleBegin, [step starts: voiceRetrigger/voiceGlide,
// voiceSetAccent], voiceSampleAdvance, [gate: voiceGateOff], voiceSampleOutput.

__attribute__((always_inline)) inline void BrakmorSynth::voiceSampleBegin(int32_t)
{
    if (renderingAt44k)
        return;
    const float r = resonanceSmoother.step(param[kResonance]);
    if (r != voiceResonanceKnob) { // the smoother settles, so the sine is rarely needed
        voiceResonanceKnob = r;
        voiceResonance = bass_voice::resonanceTerm(r);
    }
}

__attribute__((always_inline)) inline void BrakmorSynth::voiceSampleAdvance(int32_t j, double sr)
{
    const double c = voiceRateFactor;
    if (voiceReadsTable && j % Wavetables::kSubBlock == 0)
        renderWavetableBlock(std::min(Wavetables::kSubBlock, voiceBlockLength - wavetableFilled));

    voiceEnv.tick(voiceAccent != 0, voiceOff != 0, blockDecay, c);
    accentEnv.tick(c);

    const double e = blockEnvMod;
    voiceCutoff = voiceCutoffBase * expLookup(voiceEnv.filterEnv - 2.0 * e + e * voiceEnv.decayEnv + blockAccentDepth * accentEnv.sweep);

    oscPhase += voicePhaseStep * frequency * double(voiceTuningFactor);
    if (oscPhase > bass_voice::kTwoPi)
        oscPhase -= bass_voice::kTwoPi;
}

inline void BrakmorSynth::voiceGateOff()
{
    voiceOff = 1;
    voiceEnv.gateCloseStep();
}

__attribute__((always_inline)) inline float BrakmorSynth::voiceSampleOutput(int32_t j, double sr)
{
    const double c = voiceRateFactor;
    double s;
    if (squareWave)
        s = oscPhase > bass_voice::kPi ? 0.5 : -0.5;
    else
        s = (bass_voice::kTwoPi - oscPhase) * 0.1591549431;
    if (voiceReadsTable)
        s = double(voiceBuffer[size_t(j)]) * 0.5;
    if (frequency == 0.0)
        s = 0.0;

    if (squareWave)
        slewState += (s - slewState) * (s < 0.0 ? 0.6999999881f : 0.125) * c;
    else
        slewState += (s - slewState) * 0.6999999881f * c;
    double o = slewState;

    if (blockLegacy)
        o = legacyStage.process(o, 0.006802699994f * c);

    double m = voiceResonance + accentEnv.level * 0.03999999911f * blockAccentDepth;
    double resArg;
    if (squareWave) {
        resArg = m * 0.992;
    } else {
        m *= 1.100000024f;
        resArg = m * 0.9;
    }
    double y = voiceFilter.tick(voiceCutoff, resArg, o * voiceEnv.ampLevel, frequency * c, sr);
    y *= (1.0 - m) * 1.5 + 1.0;

    const float accentGain = float(accentEnv.level * 3.0 + 1.0);
    const float a = renderingAt44k ? accentGain : accentLevelSmoother.step(accentGain);
    double g = double(a) * voiceEnv.levelEnv * 0.2666666806f;
    if (!squareWave)
        g *= 1.5;

    const float out = float(bass_voice::softClip(g * y) * startStopGain);
    frequency *= glideFactor;
    return out;
}
