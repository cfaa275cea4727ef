#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include "LastResult.h"
#include "UnitRate.h"
#include "VoiceFilter.h"
#include "Wavetables.h"

// Building blocks of the bass voice. Rates are written for 44.1 kHz; c is the per-sample
// rate factor 44100 / sample rate.
namespace bass_voice {

constexpr double kTwoPi = 6.283185306;
constexpr double kPi = 3.141592653;

// Rational saturation of the voice output: close to x for small x, about +-1 for large x.
__attribute__((always_inline)) inline double softClip(double x)
{
    const double ax = std::fabs(x);
    const double x2 = x * x;
    const double num = x *
                       (2.39304178773957 + 2.42262961841169 * ax + (0.940350192593669 + 0.88080249764587 * ax) * x2);
    const double den = 2.39707251423435 + (2.36431790907668 + x2) * std::fabs(x + 0.876604976262445 * x * ax);
    return num / den;
}

template <class T>
bool sameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// y = x * (1 - d) + y * d in single precision, d from a time constant at a sample rate.
struct FloatSmoother {
    float d = 0.0f;
    float e = 1.0f; // 1 - d
    float y = 0.0f;
    void setTime(double seconds, double sampleRate)
    {
        d = float(std::exp(-2.0 * M_PI / (sampleRate * seconds)));
        e = 1.0f - d;
        y = 0.0f;
    }
    float step(float x) { return stepShare(share(x)); }
    // In two parts, for a run of samples that holds x: its share x * (1 - d) once, then
    // per sample the step with it.
    float share(float x) const { return x * e; }
    float stepShare(float xs)
    {
        y = xs + y * d;
        return y;
    }
    // The step with share xs leaves y as it is, and so does every step after it.
    bool settledAt(float xs) const { return sameBits(xs + y * d, y); }
};

// Filter envelope, amplifier, level envelope and decay envelope.
struct VoiceEnvelopes {
    double filterEnv = 0.0;
    double decayEnv = 2.5;
    double ampLevel = 0.0;
    double levelEnv = 1.0;
    double ampTarget = 0.0; // chosen by the last tick; the gate closing steps once more with it
    double ampRate = 0.0;

    template <class Rate = double>
    void tick(bool accented, bool voiceOff, float decay, Rate c)
    {
        const double target = accented ? -1.75 : -1.0;
        const double rate = accented ? 9.000000136e-05f : 8.199999684e-06f;
        filterEnv += (target - filterEnv) * rate * c;
        ampTarget = voiceOff ? 0.0 : 1.0;
        ampRate = voiceOff ? 0.00400000019f : 0.8999999762f;
        ampLevel += (ampTarget - ampLevel) * ampRate * c;
        levelEnv -= levelEnv * 9.999999747e-06f * c; // the same bits as adding (0 - levelEnv) * ...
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

    template <class Rate = double>
    void tick(Rate c)
    {
        if (peak > 0.0)
            peak -= 0.0004444444494f * c;
        else
            peak = 0.0;
        if (boost > 0.0)
            boost -= 0.0001500000071f * c;
        tickSweep(c);
        level += (boost - level) * 0.02999999933f * c;
    }
    template <class Rate>
    void tickSweep(Rate c)
    {
        sweep += (peak - sweep) * 0.001440000022f * c;
    }
    // No accent is left: tick would change the sweep alone, as tickSweep does.
    template <class Rate>
    bool atRest(Rate c) const
    {
        return sameBits(peak, 0.0) && !(boost > 0.0) && sameBits(level + (boost - level) * 0.02999999933f * c, level);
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

    // The stages by constant index, so that a copy of the state can live in registers.
    double process(double in, double k)
    {
        in = highPass(y[0], in, k);
        in = highPass(y[1], in, k);
        in = highPass(y[2], in, k);
        return in < -1.0 ? -1.0 : (in > 1.0 ? 1.0 : in);
    }
    static double highPass(double& s, double in, double k)
    {
        s += (in - s) * k;
        return in - s;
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
// [gateOff], output. Where the note's gate and accent hold for a while, renderRun does
// the samples of one table sub-block at once. Audio thread only, except bindWaveform.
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
    __attribute__((always_inline)) static double expLookup(double x)
    {
        const double p = (x + 8.0) * 32.0;
        if (p > -1.0 && p < 512.0) {
            const int i = int(p);
            const double* e = expTable + i;
            return e[0] + (e[1] - e[0]) * (p - i);
        }
        return p >= 512.0 && p < 513.0 ? expTable[512] : 0.0;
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
    // Out of line: the samples that take it are few beside the runs, which inline their step.
    void advanceInSubBlock(bool accented, bool off, double frequency);
    // The block's waveform choice (square, table) as one number, for a caller that renders
    // a stretch of samples with it fixed: output<form()> leaves out the tests of the others.
    static constexpr int kSquareForm = 1;
    static constexpr int kTableForm = 2;
    static constexpr int kBlockForm = -1; // read the block's choice each sample
    int form() const { return (block.square ? kSquareForm : 0) | (block.readsTable ? kTableForm : 0); }
    template <int fixedForm = kBlockForm>
    __attribute__((always_inline)) inline float output(int32_t j, double sr, double& frequency, const double& gain);

    // Samples from..to-1, all inside the table sub-block subBlockStart began, with the note's
    // gate and accent held (off for the whole run when gateShut): per sample what
    // smoothResonance (with knob), advance, [gateOff] and output<fixedForm> do, then each().
    // The state the samples change stays in locals meanwhile.
    template <int fixedForm, bool gateShut, class EachSample>
    __attribute__((always_inline)) inline void renderRun(float* out, int32_t from, int32_t to, float knob,
                                                         bool accented, bool off, double& frequency, double gain,
                                                         EachSample&& each);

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
            sound.accentEnv.trigger();
    }
    void gateOff() { sound.voiceEnv.gateCloseStep(); }
    // The end of the stop ramp: the filter, slew and Legacy states go (the filter alone at 44.1 kHz).
    void clearState();
    void clearFilter() { sound.voiceFilter.reset(); }
    // May come from the user-interface thread: the audio thread binds at its next sub-block.
    void bindWaveform(bool square);

    // The direct voice. Its block is beginBlock's with the resonance knob unsmoothed; hz is
    // the pitch it holds for the block.
    void beginDirectBlock(const Knobs& k, int32_t n, double sr, double hz, bool at44k);
    // A note from silence: the phase, the table and the decay start afresh; the other
    // envelopes stay where they were.
    void restartDirect();
    void accentDirect(bool onSweep) { sound.accentEnv.triggerDirect(onSweep); }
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

    // What a sample changes, in one piece: a run copies it into locals and back.
    struct Sound {
        bass_voice::VoiceEnvelopes voiceEnv;
        bass_voice::AccentEnvelopes accentEnv;
        bass_voice::LegacyStage legacyStage;
        VoiceFilter voiceFilter{resonanceTable};
        double oscPhase = 0.0;
        double slewState = 0.0;
        double voiceCutoff = 0.0;
        double voiceResonance = 0.0;      // the resonance term of this sample
        float voiceResonanceKnob = -1.0f; // the smoothed knob value it was computed from
        bass_voice::FloatSmoother resonanceSmoother;
        bass_voice::FloatSmoother accentLevelSmoother;
    };
    // What a block holds for its samples.
    struct Block {
        double rate = 44100.0;
        double rateFactor = 1.0;  // 44100 / the render's rate
        double filterScale = 1.0; // the filter's rate scale
        double phaseStep = 0.0;   // phase step per Hz of frequency, before the tuning
        double cutoffBase = 0.0;
        double accentDepth = 0.0; // Accent * 0.65
        float envMod = 0.0f;
        float decay = 0.0f;
        float tuningFactor = 1.0f;
        bool square = false;
        bool readsTable = false;
        bool legacy = false;
        bool at44k = false; // resonance per block, the accent gain unsmoothed
    };

    // The smoother's step with the knob's share (FloatSmoother::share).
    static void smoothResonance(Sound& st, float share);
    template <int fixedForm, bool gateShut, class Rate, class EachSample>
    __attribute__((always_inline)) inline void runAt(Rate c, float* out, int32_t from, int32_t to, float knob,
                                                     bool accented, bool off, double& frequency, double gain,
                                                     EachSample&& each);
    // The loop of a run. steady: the accent envelopes (but the sweep), their smoother, the
    // resonance and the pitch stay as they are for the whole run.
    template <int fixedForm, bool gateShut, bool steady, class Rate, class EachSample>
    __attribute__((always_inline)) static void
    runLoop(Sound& st, const Block& b, Rate c, const float* table, float* out, int32_t from, int32_t to, float share,
            bool smooth, bool accented, bool off, double& hz, double glide, double gain, EachSample&& each);
    // The per-sample step of both voices; direct marks where the direct voice differs. c is
    // the block's rate factor, UnitRate at 44.1 kHz.
    template <bool direct, bool steady = false, class Rate>
    __attribute__((always_inline)) static void advanceBy(Sound& st, const Block& b, Rate c, bool accented, bool off,
                                                         double frequency);
    // The sample before the output gain; frequency is the pitch it plays at.
    template <int fixedForm, bool direct, bool steady = false, class Rate>
    __attribute__((always_inline)) static double shape(Sound& st, const Block& b, Rate c, const float* table, int32_t j,
                                                       double sr, double frequency);

    // The sound state.
    std::unique_ptr<Wavetables> wavetables;
    Sound sound;
    double glideFactor = 1.0;

    Block block;
    double sampleRate = 44100.0; // the rate the table oscillator renders at
    std::vector<float> voiceBuffer;
    int32_t wavetableFilled = 0;
    int32_t voiceBlockLength = 0;
    LastResult<float, float> tuningFactorOf;
    LastResult<float, double> cutoffCurveOf;
    // (Hz, rate, tuning) to the table's pitch in octaves, 16.16.
    LastResult<std::tuple<double, double, float>, int32_t> tablePitchOf;
    float blockTuning = 0.5f;
    double blockBend = 1.0;

    void setBlockResonance(float knob);
};

// The per-sample part, inline in the sequencer's loop and the direct voice's.
__attribute__((always_inline)) inline void BassVoice::smoothResonance(Sound& st, float share)
{
    const float r = st.resonanceSmoother.stepShare(share);
    if (r != st.voiceResonanceKnob) { // the smoother settles, so the sine is rarely needed
        st.voiceResonanceKnob = r;
        st.voiceResonance = bass_voice::resonanceTerm(r);
    }
}

__attribute__((always_inline)) inline void BassVoice::smoothResonance(float knob)
{
    smoothResonance(sound, sound.resonanceSmoother.share(knob));
}

__attribute__((always_inline)) inline void BassVoice::subBlockStart(int32_t j, double frequency)
{
    if (block.readsTable && j % Wavetables::kSubBlock == 0)
        renderWavetableBlock(std::min(Wavetables::kSubBlock, voiceBlockLength - wavetableFilled),
                             blockBend * frequency);
}

__attribute__((always_inline)) inline void BassVoice::advance(int32_t j, const uint8_t& accented, const uint8_t& off,
                                                              const double& frequency)
{
    subBlockStart(j, frequency);
    advanceInSubBlock(accented != 0, off != 0, frequency);
}

__attribute__((always_inline)) inline void BassVoice::advanceDirect(const double& hz)
{
    advanceBy<true>(sound, block, block.rateFactor, false, false, hz);
}

template <int fixedForm>
__attribute__((always_inline)) inline float BassVoice::output(int32_t j, double sr, double& frequency,
                                                              const double& gain)
{
    const double s = shape<fixedForm, false>(sound, block, block.rateFactor, voiceBuffer.data(), j, sr, frequency);
    const float out = float(s * gain);
    frequency *= glideFactor;
    return out;
}

__attribute__((always_inline)) inline double BassVoice::outputDirect(int32_t j, double sr, const double& hz,
                                                                     double& frequency)
{
    const double out = shape<kBlockForm, true>(sound, block, block.rateFactor, voiceBuffer.data(), j, sr, hz);
    frequency *= glideFactor;
    return out;
}

template <int fixedForm, bool gateShut, class EachSample>
__attribute__((always_inline)) inline void BassVoice::renderRun(float* out, int32_t from, int32_t to, float knob,
                                                                bool accented, bool off, double& frequency, double gain,
                                                                EachSample&& each)
{
    // At 44.1 kHz the rate factor is exactly 1: its multiplications drop out.
    if (block.rateFactor == 1.0)
        runAt<fixedForm, gateShut>(UnitRate{}, out, from, to, knob, accented, off, frequency, gain, each);
    else
        runAt<fixedForm, gateShut>(block.rateFactor, out, from, to, knob, accented, off, frequency, gain, each);
}

template <int fixedForm, bool gateShut, class Rate, class EachSample>
__attribute__((always_inline)) inline void BassVoice::runAt(Rate c, float* out, int32_t from, int32_t to, float knob,
                                                            bool accented, bool off, double& frequency, double gain,
                                                            EachSample&& each)
{
    // Copies, so that the stores of the loop alias none of them and nothing is reloaded.
    Sound st = sound;
    Block b = block;
    if constexpr (fixedForm != kBlockForm && (fixedForm & kTableForm) != 0)
        b.at44k = false; // a table is read only below 44.1 kHz blocks
    const float* table = voiceBuffer.data();
    const double glide = glideFactor;
    double hz = frequency;
    // A smoother that has settled on the knob, and the term computed from it, stay as they are.
    const float share = st.resonanceSmoother.share(knob);
    const bool smooth = !b.at44k &&
                        !(st.resonanceSmoother.settledAt(share) && st.resonanceSmoother.y == st.voiceResonanceKnob);
    // Long after an accent its envelopes and its gain stand still, and without a glide the
    // pitch does: the run leaves them out.
    const bool steady = glide == 1.0 && !smooth && st.accentEnv.atRest(c) &&
                        (b.at44k || st.accentLevelSmoother.settledAt(
                                        st.accentLevelSmoother.share(float(st.accentEnv.level * 3.0 + 1.0))));
    if (steady)
        runLoop<fixedForm, gateShut, true>(st, b, c, table, out, from, to, share, false, accented, off, hz, glide, gain,
                                           each);
    else
        runLoop<fixedForm, gateShut, false>(st, b, c, table, out, from, to, share, smooth, accented, off, hz, glide,
                                            gain, each);
    frequency = hz;
    sound = st;
}

template <int fixedForm, bool gateShut, bool steady, class Rate, class EachSample>
__attribute__((always_inline)) inline void BassVoice::runLoop(Sound& st, const Block& b, Rate c, const float* table,
                                                              float* out, int32_t from, int32_t to, float share,
                                                              bool smooth, bool accented, bool off, double& hz,
                                                              double glide, double gain, EachSample&& each)
{
    for (int32_t j = from; j < to; ++j) {
        if (!steady && smooth)
            smoothResonance(st, share);
        advanceBy<false, steady>(st, b, c, accented, off, hz);
        if constexpr (gateShut)
            st.voiceEnv.gateCloseStep();
        out[j] = float(shape<fixedForm, false, steady>(st, b, c, table, j, b.rate, hz) * gain);
        if constexpr (!steady)
            hz *= glide;
        each();
    }
}

template <bool direct, bool steady, class Rate>
__attribute__((always_inline)) inline void BassVoice::advanceBy(Sound& st, const Block& b, Rate c, bool accented,
                                                                bool off, double frequency)
{
    // The direct voice has no gate: of its envelopes only the decay runs, the filter's stays out.
    if constexpr (direct)
        st.voiceEnv.tickDecay(b.decay);
    else
        st.voiceEnv.tick(accented, off, b.decay, c);
    if constexpr (steady)
        st.accentEnv.tickSweep(c);
    else
        st.accentEnv.tick(c);
    const double filterEnv = direct ? 0.0 : st.voiceEnv.filterEnv;

    const double e = b.envMod;
    st.voiceCutoff = b.cutoffBase *
                     expLookup(filterEnv - 2.0 * e + e * st.voiceEnv.decayEnv + b.accentDepth * st.accentEnv.sweep);

    st.oscPhase += b.phaseStep * frequency * double(b.tuningFactor);
    if (st.oscPhase > bass_voice::kTwoPi)
        st.oscPhase -= bass_voice::kTwoPi;
}

template <int fixedForm, bool direct, bool steady, class Rate>
__attribute__((always_inline)) inline double BassVoice::shape(Sound& st, const Block& b, Rate c, const float* table,
                                                              int32_t j, double sr, double frequency)
{
    const bool square = fixedForm == kBlockForm ? b.square : (fixedForm & kSquareForm) != 0;
    const bool readsTable = fixedForm == kBlockForm ? b.readsTable : (fixedForm & kTableForm) != 0;
    double s;
    if (square)
        s = st.oscPhase > bass_voice::kPi ? 0.5 : -0.5;
    else
        s = (bass_voice::kTwoPi - st.oscPhase) * 0.1591549431;
    if (readsTable)
        s = double(table[j]) * 0.5;
    // The direct voice sounds only while a note plays, at the block's pitch, which may
    // still be a rest's until the next block.
    if (!direct && frequency == 0.0)
        s = 0.0;

    if (square)
        st.slewState += (s - st.slewState) * (s < 0.0 ? 0.6999999881f : 0.125) * c;
    else
        st.slewState += (s - st.slewState) * 0.6999999881f * c;
    double o = st.slewState;

    // The direct voice's square runs the Legacy stage at the 44.1 kHz rate whatever the render's.
    if (b.legacy)
        o = st.legacyStage.process(o, direct && square ? 0.006802699994f : 0.006802699994f * c);

    double m = st.voiceResonance + st.accentEnv.level * 0.03999999911f * b.accentDepth;
    double resArg;
    if (square) {
        resArg = m * 0.992;
    } else {
        m *= 1.100000024f;
        resArg = m * 0.9;
    }
    // The direct voice's amplifier is its caller's release.
    const double x = direct ? o : o * st.voiceEnv.ampLevel;
    double y;
    if constexpr (std::is_same_v<Rate, UnitRate>)
        y = st.voiceFilter.tick(st.voiceCutoff, resArg, x, frequency * c, sr, UnitRate{});
    else
        y = st.voiceFilter.tick(st.voiceCutoff, resArg, x, frequency * c, sr, b.filterScale);
    y *= (1.0 - m) * 1.5 + 1.0;

    double g;
    if constexpr (direct) {
        // The accent gain unrounded and unsmoothed; the level envelope on the square only.
        g = (st.accentEnv.level * 3.0 + 1.0) * 0.2666666806f;
        g *= square ? st.voiceEnv.levelEnv : 1.5;
    } else {
        const float accentGain = float(st.accentEnv.level * 3.0 + 1.0);
        // At rest the smoother's step would return what it holds.
        const float a = b.at44k  ? accentGain
                        : steady ? st.accentLevelSmoother.y
                                 : st.accentLevelSmoother.step(accentGain);
        g = double(a) * st.voiceEnv.levelEnv * 0.2666666806f;
        if (!square)
            g *= 1.5;
    }
    return bass_voice::softClip(g * y);
}
