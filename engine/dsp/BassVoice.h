#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "LastResult.h"
#include "VoiceFilter.h"
#include "Wavetables.h"

// Building blocks of the bass voice. Rates are written for 44.1 kHz; c is the per-sample
// rate factor 44100 / sample rate.
namespace bass_voice {

constexpr double kTwoPi = 6.283185306;
constexpr double kPi = 3.141592653;

// Rational saturation of the voice output: close to x for small x, about +-1 for large x.
inline double softClip(double x)
{
    const double ax = std::fabs(x);
    const double x2 = x * x;
    const double num = x *
                       (2.39304178773957 + 2.42262961841169 * ax + (0.940350192593669 + 0.88080249764587 * ax) * x2);
    const double den = 2.39707251423435 + (2.36431790907668 + x2) * std::fabs(x + 0.876604976262445 * x * ax);
    return num / den;
}

// y = x * (1 - d) + y * d in single precision, d from a time constant at a sample rate.
struct FloatSmoother {
    float d = 0.0f;
    float y = 0.0f;
    void setTime(double seconds, double sampleRate)
    {
        d = float(std::exp(-2.0 * M_PI / (sampleRate * seconds)));
        y = 0.0f;
    }
    float step(float x)
    {
        y = x * (1.0f - d) + y * d;
        return y;
    }
};

// Filter envelope, amplifier, level envelope and decay envelope.
struct VoiceEnvelopes {
    double filterEnv = 0.0;
    double decayEnv = 2.5;
    double ampLevel = 0.0;
    double levelEnv = 1.0;
    double ampTarget = 0.0; // chosen by the last tick; the gate closing steps once more with it
    double ampRate = 0.0;

    void tick(bool accented, bool voiceOff, float decay, double c)
    {
        const double target = accented ? -1.75 : -1.0;
        const double rate = accented ? 9.000000136e-05f : 8.199999684e-06f;
        filterEnv += (target - filterEnv) * rate * c;
        ampTarget = voiceOff ? 0.0 : 1.0;
        ampRate = voiceOff ? 0.00400000019f : 0.8999999762f;
        ampLevel += (ampTarget - ampLevel) * ampRate * c;
        levelEnv += (0.0 - levelEnv) * 9.999999747e-06f * c;
        if (levelEnv < 0.5)
            levelEnv = 0.5;
        tickDecay(decay);
    }
    // Unscaled by the rate factor.
    void tickDecay(float decay) { decayEnv *= double(decay) * 0.0005000000237f + 0.9994999766f; }
    // The gate closing gives the amplifier one more step at this sample's target and rate,
    // unscaled by the rate factor.
    void gateCloseStep() { ampLevel += (ampTarget - ampLevel) * ampRate; }
    void retrigger()
    {
        filterEnv = 0.0;
        levelEnv = 1.0;
        decayEnv = 4.0;
    }
};

// Accent: a peak that drives the cutoff sweep and a boost that drives the level.
struct AccentEnvelopes {
    double peak = 0.0;
    double boost = 0.0;
    double sweep = 0.0;
    double level = 0.0;

    void tick(double c)
    {
        if (peak > 0.0)
            peak -= 0.0004444444494f * c;
        else
            peak = 0.0;
        if (boost > 0.0)
            boost -= 0.0001500000071f * c;
        sweep += (peak - sweep) * 0.001440000022f * c;
        level += (boost - level) * 0.02999999933f * c;
    }
    void trigger()
    {
        boost = 0.6000000238f;
        if (sweep > 2.0)
            sweep = 2.0;
        peak = sweep + 2.0;
    }
    // The direct voice's accent: its boost in double precision, its peak built on the sweep
    // so far (or on none, the sweep cleared) up to 5.
    void triggerDirect(bool onSweep)
    {
        if (!onSweep)
            sweep = 0.0;
        boost = 0.6000000238;
        peak = std::min(sweep + 2.0, 5.0);
    }
};

// Three one-pole high-passes in a row, then a clamp: the older, thinner sound.
struct LegacyStage {
    double y[3] = {0.0, 0.0, 0.0};

    double process(double in, double k)
    {
        for (double& s : y) {
            s += (in - s) * k;
            in -= s;
        }
        return in < -1.0 ? -1.0 : (in > 1.0 ? 1.0 : in);
    }
    void reset() { y[0] = y[1] = y[2] = 0.0; }
};

// Per-sample factor that carries currentHz to targetHz (both shifted by the tuning) in
// samples steps; samples < 1 counts as one.
inline double glideFactor(double currentHz, double targetHz, double tuning, int32_t samples)
{
    const double u = 2.0 * tuning - 1.0;
    const double target = double(std::pow(2.0f, float(std::log2(targetHz) + u)));
    const double current = double(std::pow(2.0f, float(std::log2(currentHz) + u)));
    return std::exp(std::log(target / current) / double(samples < 1 ? 1 : samples));
}

// Cutoff before the envelopes: the CutOff knob's curve, then key tracking by the frequency.
inline double cutoffCurve(float cutOff)
{
    const float inner = (std::pow(2.0f, cutOff * 0.5f) - 1.0f) * 0.8f;
    return double(std::pow(2.0f, inner) - 0.987f);
}
inline double cutoffBase(double curve, double hz, double sampleRate)
{
    return curve + (hz / sampleRate) * 0.3300000131f;
}

// Resonance knob to the resonance term M.
inline double resonanceTerm(double r)
{
    return (std::sin(r * (M_PI / 2.0)) * 75.0 + 25.0) / 100.0;
}

} // namespace bass_voice

// The monophonic bass voice: oscillator (the wavetable or the analytic saw and square),
// slew, Legacy stage, filter, envelopes and gain. The sequencer keeps the note it plays
// (frequency, gate, accent) and hands it in; the voice glides the frequency it is given.
// Per block: beginBlock; per sample, in this order: smoothResonance (unless the block
// renders at 44.1 kHz for a low host rate), [retrigger or glide, setAccent], advance,
// [gateOff], output. Audio thread only, except bindWaveform.
//
// The direct (MIDI In) voice plays the same chain with its own envelope set: per block
// beginDirectBlock; per sample subBlockStart, advanceDirect, outputDirect; its notes start
// with restartDirect and accentDirect.
class BassVoice {
public:
    // The knobs the voice copies at a block start.
    struct Knobs {
        float cutOff = 0.0f;
        float envMod = 0.0f;
        float accent = 0.0f;
        float tuning = 0.5f;
        float decay = 0.0f;
        float resonance = 0.0f; // read here only by a block at 44.1 kHz; else per sample
        bool square = false;
        bool legacy = false;
        bool wavetable = true;
        double bend = 1.0; // the pitch-bend factor the table oscillator plays with
    };
    // The note a sequencer keeps, for playing the voice on its own (tests, the bench).
    struct Note {
        double frequency = 0.0; // four times the sounding pitch, 0 = rest
        uint8_t off = 1;        // the gate is closed: it steps the amplifier every sample, as the sequencer's does
        uint8_t accent = 0;
    };

    BassVoice();
    BassVoice(const BassVoice&) = delete;
    BassVoice& operator=(const BassVoice&) = delete;

    // Shared by every voice, filled by the first one made.
    static double expTable[513];
    static double resonanceTable[65];
    // 2^x from the table; 0 once x leaves -8..8.
    static double expLookup(double x)
    {
        const double p = (x + 8.0) * 32.0;
        if (!(p > -1.0) || p >= 513.0)
            return 0.0;
        const int i = int(p);
        if (i >= 512)
            return expTable[512];
        return expTable[i] + (expTable[i + 1] - expTable[i]) * (p - i);
    }

    // Not on the audio thread: sizes the table buffer for blocks up to maxBlock samples.
    void prepare(double rate, int32_t maxBlock);
    // The state after construction; the oscillator's table stays bound.
    void reset();
    void buildWavetables();
    // The oscillator's tables, where a user's table is published.
    Wavetables* tables() { return wavetables.get(); }

    void beginBlock(const Knobs& k, int32_t n, double sr, double frequency, bool at44k);
    inline void smoothResonance(float knob);
    // The sequencer's bytes and frequency by reference: read where they are used, after the
    // table's sub-block, rather than held across it.
    inline void advance(int32_t j, const uint8_t& accented, const uint8_t& off, const double& frequency);
    // advance in two parts, for a caller that walks the block in the table's sub-blocks: the
    // table's sub-block starting at sample j, then the rest of the sample's advance.
    inline void subBlockStart(int32_t j, double frequency);
    inline void advanceInSubBlock(const uint8_t& accented, const uint8_t& off, const double& frequency);
    // The block's waveform choice (square, table) as one number, for a caller that renders
    // a stretch of samples with it fixed: output<form()> leaves out the tests of the others.
    static constexpr int kSquareForm = 1;
    static constexpr int kTableForm = 2;
    static constexpr int kBlockForm = -1; // read the block's choice each sample
    int form() const { return (squareWave ? kSquareForm : 0) | (voiceReadsTable ? kTableForm : 0); }
    template <int fixedForm = kBlockForm>
    inline float output(int32_t j, double sr, double& frequency, const double& gain);

    // Step starts: a new note from the start of its envelopes, or a glide of the frequency to
    // target over samples; then the step's accent.
    void retrigger();
    void glide(double frequency, double target, double tuning, int32_t samples)
    {
        glideFactor = bass_voice::glideFactor(frequency, target, tuning, samples);
    }
    void stopGlide() { glideFactor = 1.0; }
    void setAccent(bool accent)
    {
        if (accent)
            accentEnv.trigger();
    }
    void gateOff() { voiceEnv.gateCloseStep(); }
    // The end of the stop ramp: the filter, slew and Legacy states go (the filter alone at 44.1 kHz).
    void clearState();
    void clearFilter() { voiceFilter.reset(); }
    // May come from the user-interface thread: the audio thread binds at its next sub-block.
    void bindWaveform(bool square);

    // The direct voice. Its block is beginBlock's with the resonance knob unsmoothed; hz is
    // the pitch it holds for the block.
    void beginDirectBlock(const Knobs& k, int32_t n, double sr, double hz, bool at44k);
    // A note from silence: the phase, the table and the decay start afresh; the other
    // envelopes stay where they were.
    void restartDirect();
    void accentDirect(bool onSweep) { accentEnv.triggerDirect(onSweep); }
    // After subBlockStart, at the block's pitch hz; outputDirect returns the sample before
    // the caller's gain and glides frequency.
    inline void advanceDirect(const double& hz);
    inline double outputDirect(int32_t j, double sr, const double& hz, double& frequency);

    // Renders the table oscillator's next count samples at hz (bend * frequency) into the
    // table buffer.
    void renderWavetableBlock(int32_t count, double hz);
    const std::vector<float>& tableBuffer() const { return voiceBuffer; }

    // 2^(2 tuning - 1) and the cutoff knob's curve, recomputed only when the knob moved.
    float tuningFactorFor(float tuning);
    double cutoffCurveFor(float cutOff);

    // The voice on its own: play starts a note (retrigger and accent) and render plays n
    // samples of it with the knobs held, in the per-sample order above.
    void play(Note& note, double hz, bool accent);
    void render(float* out, int32_t n, const Knobs& k, Note& note);

private:
    friend struct EngineProbe; // tests only

    // The per-sample step of both voices; direct marks where the direct voice differs.
    template <bool direct>
    __attribute__((always_inline)) inline void advanceBy(const uint8_t& accented, const uint8_t& off,
                                                         const double& frequency);
    // The sample before the output gain; frequency is the pitch it plays at.
    template <int fixedForm, bool direct>
    __attribute__((always_inline)) inline double shape(int32_t j, double sr, const double& frequency);

    // The sound state.
    std::unique_ptr<Wavetables> wavetables;
    bass_voice::VoiceEnvelopes voiceEnv;
    bass_voice::AccentEnvelopes accentEnv;
    bass_voice::LegacyStage legacyStage;
    VoiceFilter voiceFilter{resonanceTable};
    double glideFactor = 1.0;
    double oscPhase = 0.0;
    double slewState = 0.0;

    double sampleRate = 44100.0; // the rate the table oscillator renders at
    std::vector<float> voiceBuffer;
    int32_t wavetableFilled = 0;
    int32_t voiceBlockLength = 0;
    bass_voice::FloatSmoother resonanceSmoother;
    bass_voice::FloatSmoother accentLevelSmoother;
    double voiceRateFactor = 1.0; // 44100 / the render's rate
    double voicePhaseStep = 0.0;  // phase step per Hz of frequency, before the tuning
    double voiceCutoffBase = 0.0;
    double voiceCutoff = 0.0;
    double voiceResonance = 0.0;      // the resonance term of this sample
    float voiceResonanceKnob = -1.0f; // the smoothed knob value it was computed from
    float voiceTuningFactor = 1.0f;
    LastResult<float, float> tuningFactorOf;
    LastResult<float, double> cutoffCurveOf;
    // (Hz, rate, tuning) to the table's pitch in octaves, 16.16.
    LastResult<std::tuple<double, double, float>, int32_t> tablePitchOf;
    float blockCutOff = 0.0f, blockEnvMod = 0.0f, blockAccent = 0.0f, blockTuning = 0.5f, blockDecay = 0.0f;
    bool squareWave = false;
    // Per-block choices of the inner loop.
    bool voiceReadsTable = false;
    bool blockLegacy = false;
    bool blockAt44k = false;       // resonance per block, the accent gain unsmoothed
    double blockAccentDepth = 0.0; // Accent * 0.65
    double blockBend = 1.0;

    void setBlockResonance(float knob);
};

// The per-sample part, inline in the sequencer's loop and the direct voice's.
__attribute__((always_inline)) inline void BassVoice::smoothResonance(float knob)
{
    const float r = resonanceSmoother.step(knob);
    if (r != voiceResonanceKnob) { // the smoother settles, so the sine is rarely needed
        voiceResonanceKnob = r;
        voiceResonance = bass_voice::resonanceTerm(r);
    }
}

__attribute__((always_inline)) inline void BassVoice::subBlockStart(int32_t j, double frequency)
{
    if (voiceReadsTable && j % Wavetables::kSubBlock == 0)
        renderWavetableBlock(std::min(Wavetables::kSubBlock, voiceBlockLength - wavetableFilled),
                             blockBend * frequency);
}

__attribute__((always_inline)) inline void BassVoice::advance(int32_t j, const uint8_t& accented, const uint8_t& off,
                                                              const double& frequency)
{
    subBlockStart(j, frequency);
    advanceInSubBlock(accented, off, frequency);
}

__attribute__((always_inline)) inline void BassVoice::advanceInSubBlock(const uint8_t& accented, const uint8_t& off,
                                                                        const double& frequency)
{
    advanceBy<false>(accented, off, frequency);
}

__attribute__((always_inline)) inline void BassVoice::advanceDirect(const double& hz)
{
    const uint8_t unused = 0;
    advanceBy<true>(unused, unused, hz);
}

template <bool direct>
__attribute__((always_inline)) inline void BassVoice::advanceBy(const uint8_t& accented, const uint8_t& off,
                                                                const double& frequency)
{
    const double c = voiceRateFactor;
    // The direct voice has no gate: of its envelopes only the decay runs, the filter's stays out.
    if constexpr (direct)
        voiceEnv.tickDecay(blockDecay);
    else
        voiceEnv.tick(accented != 0, off != 0, blockDecay, c);
    accentEnv.tick(c);
    const double filterEnv = direct ? 0.0 : voiceEnv.filterEnv;

    const double e = blockEnvMod;
    voiceCutoff = voiceCutoffBase *
                  expLookup(filterEnv - 2.0 * e + e * voiceEnv.decayEnv + blockAccentDepth * accentEnv.sweep);

    oscPhase += voicePhaseStep * frequency * double(voiceTuningFactor);
    if (oscPhase > bass_voice::kTwoPi)
        oscPhase -= bass_voice::kTwoPi;
}

template <int fixedForm>
__attribute__((always_inline)) inline float BassVoice::output(int32_t j, double sr, double& frequency,
                                                              const double& gain)
{
    const float out = float(shape<fixedForm, false>(j, sr, frequency) * gain);
    frequency *= glideFactor;
    return out;
}

__attribute__((always_inline)) inline double BassVoice::outputDirect(int32_t j, double sr, const double& hz,
                                                                     double& frequency)
{
    const double out = shape<kBlockForm, true>(j, sr, hz);
    frequency *= glideFactor;
    return out;
}

template <int fixedForm, bool direct>
__attribute__((always_inline)) inline double BassVoice::shape(int32_t j, double sr, const double& frequency)
{
    const bool square = fixedForm == kBlockForm ? squareWave : (fixedForm & kSquareForm) != 0;
    const bool readsTable = fixedForm == kBlockForm ? voiceReadsTable : (fixedForm & kTableForm) != 0;
    const double c = voiceRateFactor;
    double s;
    if (square)
        s = oscPhase > bass_voice::kPi ? 0.5 : -0.5;
    else
        s = (bass_voice::kTwoPi - oscPhase) * 0.1591549431;
    if (readsTable)
        s = double(voiceBuffer[size_t(j)]) * 0.5;
    // The direct voice sounds only while a note plays, at the block's pitch, which may
    // still be a rest's until the next block.
    if (!direct && frequency == 0.0)
        s = 0.0;

    if (square)
        slewState += (s - slewState) * (s < 0.0 ? 0.6999999881f : 0.125) * c;
    else
        slewState += (s - slewState) * 0.6999999881f * c;
    double o = slewState;

    // The direct voice's square runs the Legacy stage at the 44.1 kHz rate whatever the render's.
    if (blockLegacy)
        o = legacyStage.process(o, direct && square ? 0.006802699994f : 0.006802699994f * c);

    double m = voiceResonance + accentEnv.level * 0.03999999911f * blockAccentDepth;
    double resArg;
    if (square) {
        resArg = m * 0.992;
    } else {
        m *= 1.100000024f;
        resArg = m * 0.9;
    }
    // The direct voice's amplifier is its caller's release.
    double y = voiceFilter.tick(voiceCutoff, resArg, direct ? o : o * voiceEnv.ampLevel, frequency * c, sr);
    y *= (1.0 - m) * 1.5 + 1.0;

    double g;
    if constexpr (direct) {
        // The accent gain unrounded and unsmoothed; the level envelope on the square only.
        g = (accentEnv.level * 3.0 + 1.0) * 0.2666666806f;
        g *= square ? voiceEnv.levelEnv : 1.5;
    } else {
        const float accentGain = float(accentEnv.level * 3.0 + 1.0);
        const float a = blockAt44k ? accentGain : accentLevelSmoother.step(accentGain);
        g = double(a) * voiceEnv.levelEnv * 0.2666666806f;
        if (!square)
            g *= 1.5;
    }
    return bass_voice::softClip(g * y);
}
