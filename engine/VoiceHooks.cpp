#include <algorithm>
#include <cmath>

#include "BrakmorSynth.h"

// The bass voice's side of the render; its per-sample part is in VoiceSample.h.

using namespace bass_voice;


void BrakmorSynth::voiceReset()
{
    voiceOff = 1;
    gliding = 0;
    tieToNext = 0;
    voiceAccent = 0;
    frequency = 0.0;
    glideFactor = 1.0;
    oscPhase = 0.0;
    slewState = 0.0;
    legacyStage.reset();
    voiceEnv = VoiceEnvelopes{};
    accentEnv = AccentEnvelopes{};
    voiceFilter.reset();
}

void BrakmorSynth::buildWavetables()
{
    if (!wavetables)
        wavetables = std::make_unique<Wavetables>();
    wavetables->build();
}

void BrakmorSynth::voicePrepare()
{
    // The transport carries the rate the engine renders at, whatever a host's context says.
    transport.sampleRate = sampleRate;
    transport.samplesPerBeat = sampleRate * 60.0 / validTempo(transport.tempo);
    resonanceSmoother.setTime(0.01, sampleRate);
    accentLevelSmoother.setTime(0.015, sampleRate);
    distoTypeRamp.setSampleRate(sampleRate);
    distoOnOffRamp.setSampleRate(sampleRate);
    panRamp.setSampleRate(sampleRate);
}

void BrakmorSynth::voiceBeginBlock(int32_t n, double sr)
{
    blockCutOff = param[kCutOff];
    blockEnvMod = param[kEnvMod];
    blockAccent = param[kAccent];
    blockTuning = param[kTuning];
    blockDecay = param[kDecay];
    squareWave = param[kWaveform] != 0.0f;
    voiceRateFactor = 44100.0 / sr;
    voicePhaseStep = (1.0 / (4.0 * sr)) * kTwoPi;
    voiceTuningFactor = tuningFactorFor(blockTuning);
    voiceCutoffBase = cutoffBase(cutoffCurveFor(blockCutOff), frequency, sr);
    voiceBlockLength = n;
    wavetableFilled = 0;
    // The analytic oscillator reads no table, so nothing of the table is rendered for it.
    voiceReadsTable = wavetableFlag != 0.0f && sr >= 22050.0 && !renderingAt44k && size_t(n) <= voiceBuffer.size();
    blockLegacy = param[kLegacy] != 0.0f;
    blockAccentDepth = double(blockAccent) * 0.6499999762f;
    if (renderingAt44k) {
        voiceResonance = resonanceTerm(param[kResonance]);
        voiceResonanceKnob = -1.0f;
    }
}

float BrakmorSynth::tuningFactorFor(float tuning)
{
    return tuningFactorOf(tuning, [](float t) { return std::pow(2.0f, 2.0f * t - 1.0f); });
}

double BrakmorSynth::cutoffCurveFor(float cutOff)
{
    return cutoffCurveOf(cutOff, cutoffCurve);
}

void BrakmorSynth::voiceRetrigger(const PatternStep& s)
{
    gliding = 0;
    glideFactor = 1.0;
    const int32_t note = s.note == 0 ? 0 : std::clamp(s.note + int32_t(arpTranspose), 1, 60);
    frequency = noteFrequency[note] * double(fineTuneTable[fineTuneIndex(s.fineTune)]);
    oscPhase = 0.0;
    voiceEnv.retrigger();
    voiceOff = frequency == 0.0 ? 1 : 0;
    wavetables->restart();
}

void BrakmorSynth::voiceGlide(const PatternStep& s)
{
    gliding = 1;
    const int32_t note = std::clamp(s.note + int32_t(arpTranspose), 1, 60);
    const double target = double(fineTuneTable[fineTuneIndex(s.fineTune)]) * noteFrequency[note];
    glideFactor = bass_voice::glideFactor(frequency, target, param[kTuning], int32_t(samplesPerStep));
}

void BrakmorSynth::voiceSetAccent(const PatternStep& s)
{
    if (s.accent)
        accentEnv.trigger();
}

void BrakmorSynth::voiceClearState()
{
    voiceFilter.reset();
    slewState = 0.0;
    legacyStage.reset();
}

void BrakmorSynth::voiceClearFilter()
{
    voiceFilter.reset();
}

void BrakmorSynth::voiceBindWaveform(int32_t square)
{
    // May come from the user-interface thread: the audio thread binds at its next sub-block.
    wavetables->requestBind(square ? Wavetables::kSquare : Wavetables::kSaw);
}

void BrakmorSynth::renderWavetableBlock(int32_t count)
{
    if (sampleRate < 22050.0 || count <= 0 || size_t(wavetableFilled + count) > voiceBuffer.size())
        return;
    float* dest = voiceBuffer.data() + wavetableFilled;
    const double hz = pitchBendFactor * frequency * 0.25;
    if (hz > 0.0) {
        const int32_t pitch = tablePitchOf({hz, sampleRate, blockTuning}, [](const auto& key) {
            const auto [h, rate, tuning] = key;
            const double octaves =
                std::log(h / (rate / Wavetables::kPeriod)) / std::log(2.0) + (2.0 * double(tuning) - 1.0);
            // Bounded before the conversion: a glide overshoot can carry it far.
            return int32_t(std::clamp(octaves * 65536.0, double(Wavetables::kMinPitch), double(Wavetables::kMaxPitch)));
        });
        wavetables->render(dest, count, pitch);
    } else {
        wavetables->render(dest, count); // a rest: the pitch stays
    }
    wavetableFilled += Wavetables::kSubBlock;
}

void BrakmorSynth::panRampStart()
{
    panRamp.start(float(lastPanLeft), float(lastPanRight));
    panRamp.position = 0;
}

