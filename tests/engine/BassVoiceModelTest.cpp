/*
 * Compares BassVoice sample by sample with ModelVoice, a per-sample rewrite of the analytic
 * oscillator path, then checks pitch, glide, release, accent and decay by measurement. playBoth
 * starts one note on both and renders in 64-sample blocks. Gate and glide changes are applied only
 * at block starts, so both sides see them on the same sample. The model recomputes its base cutoff
 * once per block in beginBlock, before that block's samples. The knobs helper always turns the
 * wavetable off, so the comparison covers only the analytic oscillator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BassVoice.h"
#include "SignalAnalysis.h"

// The voice alone, without an engine, against a plain model of its analytic oscillator
// written from the voice's description: every envelope, the slew and the gain stages
// spelled out per sample, 2^x from the library rather than a table.

namespace {

struct ModelVoice {
    double sr;
    BassVoice::Knobs k;
    // hz is multiplied by glide after every sample; glide of 1 holds the pitch.
    double hz = 0.0, glide = 1.0;
    bool off = true, accent = false;
    double phase = 0.0, slew = 0.0, filterEnv = 0.0, decayEnv = 2.5, amp = 0.0, level = 1.0;
    double ampTarget = 0.0, ampRate = 0.0;
    double peak = 0.0, boost = 0.0, sweep = 0.0, accentLevel = 0.0;
    float resSmooth = 0.0f, accSmooth = 0.0f, resD, accD;
    double base = 0.0;
    VoiceFilter filter{BassVoice::resonanceTable};

    ModelVoice(double rate, const BassVoice::Knobs& knobs) : sr(rate), k(knobs)
    {
        // One-pole coefficients exp(-2π/(sr·t)) for 10 ms and 15 ms. At 44.1 kHz resD is
        // exp(-2π/441), about 0.986.
        resD = float(std::exp(-2.0 * M_PI / (sr * 0.01)));
        accD = float(std::exp(-2.0 * M_PI / (sr * 0.015)));
    }
    void play(double f, bool acc)
    {
        hz = f;
        glide = 1.0;
        // A frequency of 0 is a rest: the gate starts closed and sample zeroes the oscillator.
        off = f == 0.0;
        accent = acc;
        phase = filterEnv = 0.0;
        level = 1.0;
        decayEnv = 4.0;
        if (acc) {
            boost = 0.6000000238f;
            // The sweep is capped at 2 before the peak is set above it, so quick accents build
            // from whatever sweep remains.
            sweep = std::min(sweep, 2.0);
            peak = sweep + 2.0;
        }
    }
    void beginBlock()
    {
        // Cutoff curve: at cutOff 0 it is 2^0 - 0.987 = 0.013, at cutOff 1 about 1.258 - 0.987 =
        // 0.271. Because base also holds hz, a glide reaches the cutoff only at block starts.
        const float curve = std::pow(2.0f, (std::pow(2.0f, k.cutOff * 0.5f) - 1.0f) * 0.8f) - 0.987f;
        base = double(curve) + hz / sr * 0.3300000131f;
    }
    float sample()
    {
        const double c = 44100.0 / sr, e = k.envMod, j = double(k.accent) * 0.6499999762f;
        resSmooth = k.resonance * (1.0f - resD) + resSmooth * resD;
        // The smoothed resonance maps onto 0.25 through 1 along a quarter sine: resonance 0 gives
        // 0.25, resonance 1 gives 1.
        const double m0 = (std::sin(resSmooth * M_PI / 2.0) * 75.0 + 25.0) / 100.0;
        // The filter envelope heads for -1.75 with accent and -1 without, and moves faster when
        // accented.
        filterEnv += ((accent ? -1.75 : -1.0) - filterEnv) * (accent ? 9.000000136e-05f : 8.199999684e-06f) * c;
        ampTarget = off ? 0.0 : 1.0;
        ampRate = off ? 0.00400000019f : 0.8999999762f;
        amp += (ampTarget - amp) * ampRate * c;
        if (off) // the closed gate's own step
            amp += (ampTarget - amp) * ampRate;
        // Level sinks slowly but never below 0.5.
        level = std::max(0.5, level - level * 9.999999747e-06f * c);
        peak = peak > 0.0 ? peak - 0.0004444444494f * c : 0.0;
        if (boost > 0.0)
            boost -= 0.0001500000071f * c;
        sweep += (peak - sweep) * 0.001440000022f * c;
        accentLevel += (boost - accentLevel) * 0.02999999933f * c;
        // No c here: this envelope counts samples, so its time changes with the rate.
        decayEnv *= k.decay * 0.0005000000237f + 0.9994999766f;
        // With envMod 0.6 and decayEnv 4 at note start, the envelope terms give -1.2 + 2.4 = +1.2
        // octaves. The term turns negative once decayEnv drops below 2.
        const double cutoff = base * std::exp2(filterEnv - 2.0 * e + e * decayEnv + j * sweep);
        // The oscillator runs at a quarter of hz times 2^(2·tuning−1), the same formula the pitch
        // test expects.
        phase += 2.0 * M_PI * hz * std::pow(2.0f, 2.0f * k.tuning - 1.0f) / (4.0 * sr);
        if (phase > 2.0 * M_PI)
            phase -= 2.0 * M_PI;
        // Square is ±0.5 on the two phase halves. Saw falls from 1 to 0 over each cycle.
        double s = k.square ? (phase > M_PI ? 0.5 : -0.5) : 1.0 - phase / (2.0 * M_PI);
        if (hz == 0.0)
            s = 0.0;
        // The slew follows the square's upper half at 0.125 and everything else at a faster rate,
        // both scaled by c.
        slew += (s - slew) * (k.square && s >= 0.0 ? 0.125 : 0.6999999881f) * c;
        const double m = (m0 + accentLevel * 0.03999999911f * j) * (k.square ? 1.0 : 1.100000024f);
        double y = filter.tick(cutoff, m * (k.square ? 0.992 : 0.9), slew * amp, hz * c, sr);
        // Make-up gain after the filter: m of 1 leaves gain 1, and m of 0.25 gives 2.125.
        y *= (1.0 - m) * 1.5 + 1.0;
        accSmooth = float(accentLevel * 3.0 + 1.0) * (1.0f - accD) + accSmooth * accD;
        const double g = accSmooth * level * 0.2666666806f * (k.square ? 1.0 : 1.5);
        // Glide is applied after the sample, so the new pitch sounds from the next sample on.
        hz *= glide;
        return float(bass_voice::softClip(g * y));
    }
};

// A note played on the voice and on the model in blocks; the gate closes at gateAt, and at
// glideAt the note glides to glideTo over glideSamples.
struct Play {
    double rate = 44100.0;
    BassVoice::Knobs k;
    double hz = 261.626;
    bool accent = false;
    int64_t length = 22050;
    // -1 never equals a block start, so the gate stays open and no glide happens.
    int64_t gateAt = -1;
    int64_t glideAt = -1;
    double glideTo = 0.0;
    int32_t glideSamples = 1;
};

struct Rendered {
    std::vector<float> voice, model;
    double endHz = 0.0;
};

Rendered playBoth(const Play& p)
{
    constexpr int32_t kBlock = 64;
    BassVoice v;
    v.prepare(p.rate, kBlock);
    BassVoice::Note note;
    v.play(note, p.hz, p.accent);
    ModelVoice m(p.rate, p.k);
    m.play(p.hz, p.accent);
    Rendered r;
    r.voice.resize(size_t(p.length));
    for (int64_t at = 0; at < p.length; at += kBlock) {
        // Events fire only when at equals them exactly, so gateAt and glideAt must be multiples of
        // 64.
        if (at == p.gateAt) {
            note.off = 1;
            m.off = true;
        }
        if (at == p.glideAt) {
            v.glide(note.frequency, p.glideTo, p.k.tuning, p.glideSamples);
            // The model's per-sample factor is the glideSamples-th root of the target ratio.
            m.glide = std::pow(p.glideTo / m.hz, 1.0 / p.glideSamples);
        }
        // The last block may be shorter than 64.
        const int32_t n = int32_t(std::min<int64_t>(kBlock, p.length - at));
        v.render(r.voice.data() + at, n, p.k, note);
        m.beginBlock();
        for (int32_t j = 0; j < n; ++j)
            r.model.push_back(m.sample());
    }
    // Read from the voice's note, so it reflects the voice's own glide.
    r.endHz = note.frequency;
    return r;
}

BassVoice::Knobs knobs(bool square, float cutOff, float resonance, float envMod, float decay, float accent)
{
    BassVoice::Knobs k;
    k.square = square;
    k.cutOff = cutOff;
    k.resonance = resonance;
    k.envMod = envMod;
    k.decay = decay;
    k.accent = accent;
    k.wavetable = false;
    return k;
}

double rmsOf(const std::vector<float>& x, int64_t from, int64_t to)
{
    return signal_analysis::rms(x.data() + from, size_t(to - from));
}

} // namespace

TEST(BassVoiceModel, AnalyticVoiceFollowsTheModel)
{
    struct Case {
        const char* name;
        Play p;
    };
    std::vector<Case> cases;
    for (double rate : {44100.0, 96000.0})
        for (bool square : {false, true}) {
            Play p;
            p.rate = rate;
            p.k = knobs(square, 0.4f, 0.7f, 0.6f, 0.3f, 0.8f);
            p.length = int64_t(rate * 0.4);
            // Rounded down to a multiple of 64 so the block loop meets it: 8820 becomes 8768 at
            // 44.1 kHz.
            p.gateAt = int64_t(rate * 0.2) / 64 * 64;
            cases.push_back({square ? "square" : "saw", p});
            p.accent = true;
            p.k.tuning = 0.8f;
            cases.push_back({"accented", p});
        }
    Play glide;
    glide.k = knobs(false, 0.7f, 0.2f, 0.3f, 0.9f, 0.5f);
    glide.glideAt = 6400;
    glide.glideTo = 523.251;
    glide.glideSamples = 5512;
    cases.push_back({"glide", glide});
    Play rest;
    rest.hz = 0.0;
    rest.k = knobs(false, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    cases.push_back({"rest", rest});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.p.rate);
        const Rendered r = playBoth(c.p);
        double worst = 0.0;
        for (size_t i = 0; i < r.voice.size(); ++i)
            worst = std::max(worst, double(std::fabs(r.voice[i] - r.model[i])));
        // The voice's 2^x table is exact to about 1e-5; that is all that may differ.
        EXPECT_LT(worst, 5e-4);
        if (c.p.hz != 0.0)
            EXPECT_GT(rmsOf(r.voice, 0, c.p.length), 0.02); // the comparison is not of silence
        else
            EXPECT_EQ(signal_analysis::peakAbs(r.voice.data(), r.voice.size()), 0.0f);
    }
}

TEST(BassVoiceModel, PitchIsTheNoteTimesTheTuningWithEitherOscillator)
{
    for (double rate : {44100.0, 96000.0})
        for (bool wavetable : {false, true})
            for (bool square : {false, true})
                for (float tuning : {0.0f, 0.5f, 1.0f}) {
                    SCOPED_TRACE(rate);
                    SCOPED_TRACE(wavetable);
                    SCOPED_TRACE(square);
                    SCOPED_TRACE(tuning);
                    BassVoice v;
                    v.prepare(rate, 256);
                    BassVoice::Knobs k = knobs(square, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f);
                    k.tuning = tuning;
                    k.wavetable = wavetable;
                    // Tuning 0, 0.5 and 1 give 27.5, 55 and 110 Hz.
                    const double hz = 220.0 / 4.0 * std::exp2(2.0 * tuning - 1.0);
                    BassVoice::Note note;
                    v.play(note, 220.0, false);
                    std::vector<float> out(
                        size_t(rate * (0.1 + std::max(0.6, 24.0 / hz)))); // periods enough to resolve
                    for (size_t at = 0; at < out.size(); at += 256)
                        v.render(out.data() + at, int32_t(std::min<size_t>(256, out.size() - at)), k, note);
                    const std::vector<float> tail(out.begin() + int64_t(rate * 0.1), out.end());
                    EXPECT_NEAR(signal_analysis::peakFrequency(tail, rate, hz * 0.9, hz * 1.1) / hz, 1.0, 0.001);
                }
}

TEST(BassVoiceModel, GlideArrivesAfterItsSamplesAndGateOffReleases)
{
    Play p;
    p.k = knobs(false, 0.7f, 0.0f, 0.0f, 1.0f, 0.0f);
    p.glideAt = 640;
    p.glideTo = 2.0 * p.hz;
    p.glideSamples = 3200;
    // The render ends just as the glide's 3200 samples finish, so endHz is the arrival pitch.
    p.length = 640 + 3200;
    EXPECT_NEAR(playBoth(p).endHz / p.glideTo, 1.0, 1e-6);

    // The amplifier falls by 0.004 twice a sample once the gate closes: half after about 86.
    p.glideAt = -1;
    p.length = 4096;
    p.gateAt = 2048;
    const Rendered r = playBoth(p);
    const double open = rmsOf(r.voice, 1536, 2048);
    // The first block after the gate keeps most of the level, and the last 1024 samples are nearly
    // silent.
    EXPECT_GT(rmsOf(r.voice, 2048, 2048 + 64), 0.6 * open);
    EXPECT_LT(rmsOf(r.voice, 2048 + 1024, 4096), 0.05 * open);
}

TEST(BassVoiceModel, AccentIsLouderAndBrighterAndDecayCloses)
{
    struct Measure {
        double level;
        double brightness; // the level of the first difference relative to the signal's
    };
    auto measure = [](const BassVoice::Knobs& k, bool accent, int64_t from, int64_t to) {
        Play p;
        p.k = k;
        p.accent = accent;
        p.length = to;
        const Rendered r = playBoth(p);
        std::vector<float> diff(size_t(to - from));
        // diff[0] stays zero; brightness is the RMS of the sample differences over the RMS level.
        for (int64_t i = from + 1; i < to; ++i)
            diff[size_t(i - from)] = r.voice[size_t(i)] - r.voice[size_t(i - 1)];
        const double level = rmsOf(r.voice, from, to);
        return Measure{level, signal_analysis::rms(diff.data(), diff.size()) / level};
    };
    const BassVoice::Knobs k = knobs(false, 0.1f, 0.0f, 0.17f, 0.9f, 1.0f);
    const Measure plain = measure(k, false, 300, 2300);
    const Measure accented = measure(k, true, 300, 2300);
    EXPECT_GT(accented.level, 1.3 * plain.level);
    EXPECT_GT(accented.brightness, 1.2 * plain.brightness);
    // Env Mod at its top: the decay envelope takes the cutoff down with it, sooner at Decay 0.
    const Measure fast = measure(knobs(false, 0.2f, 0.0f, 1.0f, 0.0f, 0.0f), false, 20000, 22050);
    const Measure slow = measure(knobs(false, 0.2f, 0.0f, 1.0f, 1.0f, 0.0f), false, 20000, 22050);
    EXPECT_LT(fast.brightness, 0.7 * slow.brightness);
}
