/*
 * Runs the bass voice outside its inline per-sample path. The first voice built fills the shared
 * exponent and resonance tables, and prepare sizes the table buffer and sets the smoother times
 * for a rate. beginBlock copies the knobs into the Block and works out the rate factors that the
 * per-sample code reads. The other methods restart notes, render the wavetable oscillator's
 * sub-blocks into the buffer, and play a Note on its own in the header's per-sample order.
 */
#include "BassVoice.h"

#include <mutex>

using namespace bass_voice;

double BassVoice::expTable[513];
double BassVoice::resonanceTable[65];

namespace {

void fillTables()
{
    // expTable[j] is 2^(j/32 - 8), so it covers -8..8 octaves in steps of 1/32. For example, j =
    // 256 gives 2^0 = 1, and expLookup reads it at p = (x + 8) * 32.
    for (int j = 0; j < 513; ++j)
        BassVoice::expTable[j] = std::pow(2.0f, float(j) * 0.03125f - 8.0f);
    auto s = [](double y) { return std::sin(y * 1.5707963265); };
    // The inner sine is a quarter wave, reaching pi/2 at i = 64. Each of the three sin(y * pi/2)
    // passes keeps 0 at 0 and 1 at 1.
    for (int i = 0; i < 65; ++i)
        BassVoice::resonanceTable[i] = s(s(s(std::sin(i * 3.14159265358979323846 / 128.0))));
}

std::once_flag tablesFilled;

} // namespace

BassVoice::BassVoice()
{
    // call_once fills the tables exactly once, even when voices are built on several threads at
    // once.
    std::call_once(tablesFilled, fillTables);
    buildWavetables();
}

void BassVoice::prepare(double rate, int32_t maxBlock)
{
    sampleRate = rate;
    // The buffer is reallocated only when maxBlock changes size.
    if (voiceBuffer.size() != size_t(maxBlock))
        voiceBuffer.assign(size_t(maxBlock), 0.0f);
    sound.resonanceSmoother.setTime(0.01, rate);
    sound.accentLevelSmoother.setTime(0.015, rate);
}

void BassVoice::reset()
{
    glideFactor = 1.0;
    sound.oscPhase = 0.0;
    sound.slewState = 0.0;
    sound.legacyStage.reset();
    sound.voiceEnv = VoiceEnvelopes{};
    sound.accentEnv = AccentEnvelopes{};
    sound.voiceFilter.reset();
}

void BassVoice::buildWavetables()
{
    if (!wavetables)
        wavetables = std::make_unique<Wavetables>();
    wavetables->build();
}

void BassVoice::beginBlock(const Knobs& k, int32_t n, double sr, double frequency, bool at44k)
{
    blockTuning = k.tuning;
    block.rate = sr;
    // At 88200 Hz this gives 0.5, which halves every per-sample rate written for 44.1 kHz.
    block.rateFactor = 44100.0 / sr;
    block.filterScale = VoiceFilter::rateScale(sr);
    // A frequency is four times the sounding pitch, so the phase gains 2π·pitch/sr per sample.
    block.phaseStep = (1.0 / (4.0 * sr)) * kTwoPi;
    block.tuningFactor = tuningFactorFor(blockTuning);
    block.cutoffBase = cutoffBase(cutoffCurveFor(k.cutOff), frequency, sr);
    block.envMod = k.envMod;
    block.decay = k.decay;
    block.square = k.square;
    voiceBlockLength = n;
    // The table buffer refills from its start each block, so table[j] lines up with sample j.
    wavetableFilled = 0;
    // The analytic oscillator reads no table, so nothing of the table is rendered for it.
    block.readsTable = k.wavetable && sr >= 22050.0 && !at44k && size_t(n) <= voiceBuffer.size();
    block.legacy = k.legacy;
    block.accentDepth = double(k.accent) * 0.6499999762f;
    blockBend = k.bend;
    block.at44k = at44k;
    // Here smoothResonance is not called per sample, so the knob sets the term once for the block.
    if (at44k)
        setBlockResonance(k.resonance);
}

// The knob, not the smoother, for the whole block; the smoother's next sample recomputes.
void BassVoice::setBlockResonance(float knob)
{
    sound.voiceResonance = resonanceTerm(knob);
    sound.voiceResonanceKnob = -1.0f;
}

void BassVoice::beginDirectBlock(const Knobs& k, int32_t n, double sr, double hz, bool at44k)
{
    beginBlock(k, n, sr, hz, at44k);
    setBlockResonance(k.resonance);
}

void BassVoice::advanceInSubBlock(bool accented, bool off, double frequency)
{
    advanceBy<false>(sound, block, block.rateFactor, accented, off, frequency);
}

void BassVoice::restartDirect()
{
    sound.oscPhase = 0.0;
    if (wavetables)
        wavetables->restart();
    glideFactor = 1.0;
    sound.voiceEnv.decayEnv = 4.0;
}

float BassVoice::tuningFactorFor(float tuning)
{
    return tuningFactorOf(tuning, [](float t) { return std::pow(2.0f, 2.0f * t - 1.0f); });
}

double BassVoice::cutoffCurveFor(float cutOff)
{
    return cutoffCurveOf(cutOff, cutoffCurve);
}

void BassVoice::retrigger()
{
    glideFactor = 1.0;
    sound.oscPhase = 0.0;
    sound.voiceEnv.retrigger();
    wavetables->restart();
}

void BassVoice::clearState()
{
    sound.voiceFilter.reset();
    sound.slewState = 0.0;
    sound.legacyStage.reset();
}

void BassVoice::bindWaveform(bool square)
{
    wavetables->requestBind(square ? Wavetables::kSquare : Wavetables::kSaw);
}

void BassVoice::renderWavetableBlock(int32_t count, double hz)
{
    // Nothing is rendered below 22050 Hz, for an empty count, or where the sub-block would pass
    // the buffer's end.
    if (sampleRate < 22050.0 || count <= 0 || size_t(wavetableFilled + count) > voiceBuffer.size())
        return;
    float* dest = voiceBuffer.data() + wavetableFilled;
    // The table is played at the sounding pitch.
    hz *= 0.25;
    if (hz > 0.0) {
        const int32_t pitch = tablePitchOf({hz, sampleRate, blockTuning}, [](const auto& key) {
            const auto [h, rate, tuning] = key;
            // This is the pitch in octaves relative to one table period per sample, shifted by
            // -1..+1 octave of tuning, then held as 16.16.
            const double octaves = std::log(h / (rate / Wavetables::kPeriod)) / std::log(2.0) +
                                   (2.0 * double(tuning) - 1.0);
            // Bounded before the conversion: a glide overshoot can carry it far.
            return int32_t(std::clamp(octaves * 65536.0, double(Wavetables::kMinPitch), double(Wavetables::kMaxPitch)));
        });
        wavetables->render(dest, count, pitch);
    } else {
        wavetables->render(dest, count); // a rest: the pitch stays
    }
    // The offset advances by a whole sub-block even when count was shorter, so it stays at the
    // sample where subBlockStart next calls.
    wavetableFilled += Wavetables::kSubBlock;
}

void BassVoice::play(Note& note, double hz, bool accent)
{
    note.frequency = hz;
    // A zero frequency is a rest, so its gate is closed.
    note.off = hz == 0.0 ? 1 : 0;
    note.accent = accent ? 1 : 0;
    retrigger();
    setAccent(accent);
}

void BassVoice::render(float* out, int32_t n, const Knobs& k, Note& note)
{
    beginBlock(k, n, sampleRate, note.frequency, false);
    for (int32_t j = 0; j < n; ++j) {
        // Each sample runs in the header's order: the resonance, then the envelopes and phase,
        // then a closed gate's extra amplifier step, then the filtered output.
        smoothResonance(k.resonance);
        advance(j, note.accent, note.off, note.frequency);
        if (note.off)
            gateOff();
        out[j] = output(j, sampleRate, note.frequency, 1.0);
    }
}
