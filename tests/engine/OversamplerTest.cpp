/*
 * Checks the half-band design and the 4x oversampler built on it. Designed coefficients are
 * compared with tabulated values and with a direct evaluation of the two-branch all-pass response.
 * Upsampler4x and Downsampler4x are then checked sample by sample against PlainStage, a scalar
 * model of one 2x stage, and afterwards for DC gain, clearing, image rejection, channel growth and
 * low-frequency delay. Each oversampler test uses Pair, so the narrow-transition stage sits at the
 * base-rate side and the wide one at the 4x side.
 */
#include "HalfbandDesign.h"
#include "Oversampler4x.h"
#include <gtest/gtest.h>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// designHalfbandCoefs fills the 64-slot buffer and returns how many coefficients it wrote, and the
// vector is cut to that count: 8 for 69 dB at width 0.01, 3 at width 0.2.
std::vector<double> design(double db, double width)
{
    std::vector<double> c(64);
    c.resize(designHalfbandCoefs(c.data(), db, width));
    return c;
}

// Plain two-branch form of one 2x stage, the model the vector code must equal.
struct PlainStage {
    std::vector<float> coef, prevIn, prevOut;
    explicit PlainStage(const std::vector<double>& c) : coef(c.begin(), c.end()), prevIn(c.size()), prevOut(c.size()) {}
    // Runs v through sections b, b+2, b+4 and so on, so even indices form branch 0 and odd ones
    // branch 1. Each section computes y = a(v - y_prev) + x_prev, the all-pass (a + z^-1)/(1 + a
    // z^-1) at the branch's own rate, which is z^-2 at the 2x rate, as halfbandMagnitude evaluates
    // it.
    float branch(int b, float v)
    {
        for (size_t i = b; i < coef.size(); i += 2) {
            const float y = coef[i] * (v - prevOut[i]) + prevIn[i];
            prevIn[i] = v;
            prevOut[i] = y;
            v = y;
        }
        return v;
    }
    void up(float v, float& o0, float& o1)
    {
        o0 = branch(0, v);
        o1 = branch(1, v);
    }
    // The first sample of a 2x pair feeds branch 1 and the second feeds branch 0. At DC every
    // section passes 1, so halving the sum keeps the gain at 1.
    float down(float first, float second) { return 0.5f * (branch(0, second) + branch(1, first)); }
};

struct Pair {
    Upsampler4x up;
    Downsampler4x down;
    Pair()
    {
        const auto n = design(69, 0.01), w = design(69, 0.2);
        up.setChannelCount(1);
        down.setChannelCount(1);
        up.setCoefs(0, n.data(), w.data());
        down.setCoefs(0, n.data(), w.data());
    }
};

// A linear congruential step, then the top 24 bits scaled by 2^-23 and shifted down by 1. A value
// of 0 maps to -1, and 2^24 - 1 maps to just under 1, so values lie in [-1, 1).
std::vector<float> noise(int n, unsigned seed = 1)
{
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return v;
}

// Magnitude of the plain 2x half-band at a normalised frequency f (of the 2x rate).
double halfbandMagnitude(const std::vector<double>& c, double f)
{
    // Even-index sections multiply into a0 and odd ones into a1, each as (a + z^-2)/(1 + a z^-2),
    // and the result is half of A0 + z^-1 A1. At f = 0 every factor is 1 and the magnitude is 1.
    // At f = 0.5, z = -1 gives 0.5 · (1 - 1) = 0.
    const std::complex<double> z = std::polar(1.0, 2 * kPi * f);
    const std::complex<double> z2 = z * z;
    std::complex<double> a0 = 1.0, a1 = 1.0;
    for (size_t i = 0; i < c.size(); ++i) {
        const std::complex<double> s = (c[i] + 1.0 / z2) / (1.0 + c[i] / z2);
        (i % 2 == 0 ? a0 : a1) *= s;
    }
    return std::abs(0.5 * (a0 + a1 / z));
}

// A single-frequency correlation from index from onward, which skips the filters' start-up. A sine
// of amplitude A gives |acc| near A·N/2, so 2|acc|/N returns about A.
double toneLevel(const std::vector<float>& x, size_t from, double freq)
{
    std::complex<double> acc = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        acc += static_cast<double>(x[i]) * std::polar(1.0, -2 * kPi * freq * i);
    return 2.0 * std::abs(acc) / static_cast<double>(x.size() - from);
}

} // namespace

TEST(HalfbandDesign, DesignsTheTwoStagesCoefficients)
{
    const std::vector<double> narrow = {0.0771151, 0.2659685, 0.4820706, 0.6651042,
                                        0.7968205, 0.8841015, 0.9412514, 0.9820054};
    const std::vector<double> wide = {0.0814300, 0.3156598, 0.7097708};
    const auto n = design(69, 0.01), w = design(69, 0.2);
    ASSERT_EQ(n.size(), narrow.size());
    ASSERT_EQ(w.size(), wide.size());
    for (size_t i = 0; i < n.size(); ++i)
        EXPECT_NEAR(n[i], narrow[i], 1e-6) << i;
    for (size_t i = 0; i < w.size(); ++i)
        EXPECT_NEAR(w[i], wide[i], 1e-6) << i;
}

TEST(HalfbandDesign, MeetsAttenuationAndRippleOverItsBands)
{
    struct Case {
        double db, width;
    };
    for (const Case c : {Case{69, 0.01}, Case{69, 0.2}, Case{90, 0.05}, Case{40, 0.1}}) {
        const auto coefs = design(c.db, c.width);
        double worstStop = 0.0, worstPass = 0.0;
        // 2001 points sweep the stop band from 0.25 + width/2 to 0.5 and the pass band from 0 to
        // 0.25 - width/2. For width 0.2 these are 0.35..0.5 and 0..0.15.
        for (int i = 0; i <= 2000; ++i) {
            const double stop = 0.25 + c.width / 2 + (0.25 - c.width / 2) * i / 2000.0;
            const double pass = (0.25 - c.width / 2) * i / 2000.0;
            worstStop = std::max(worstStop, halfbandMagnitude(coefs, stop));
            worstPass = std::max(worstPass, std::fabs(1.0 - halfbandMagnitude(coefs, pass)));
        }
        // The stop band may miss the requested attenuation by 0.01 dB at most, and the pass band
        // may ripple by 0.001 dB at most.
        EXPECT_LT(20 * std::log10(worstStop), -c.db + 0.01) << c.db << " dB, " << c.width;
        EXPECT_LT(20 * std::log10(1 + worstPass), 0.001) << c.db << " dB, " << c.width;
    }
}

TEST(Oversampler4x, EachStageIsThePlainFormOneLowRateSampleLate)
{
    const auto n = design(69, 0.01), w = design(69, 0.2);
    const auto in = noise(300);

    Pair p;
    // The count given to process is in base-rate samples, so 100 input samples give 400 output
    // samples.
    std::vector<float> up(4 * in.size());
    p.up.process(0, up.data(), in.data(), 100);
    p.up.process(0, up.data() + 400, in.data() + 100, 200); // state carries across calls

    PlainStage pn(n), pw(w);
    // The reference buffers begin with zeros for the stated delays. The spare entries at their
    // ends are never compared.
    std::vector<float> mid(2 * in.size() + 2, 0.0f), ref(4 * in.size() + 8, 0.0f);
    for (size_t i = 0; i < in.size(); ++i)
        pn.up(in[i], mid[2 * i + 2], mid[2 * i + 3]); // one base sample late
    for (size_t j = 0; j < 2 * in.size(); ++j)
        pw.up(mid[j], ref[2 * j + 2], ref[2 * j + 3]); // one 2x sample late
    for (size_t i = 0; i < up.size(); ++i)
        ASSERT_NEAR(up[i], ref[i], 1e-6f) << i;

    const auto hi = noise(1200, 7);
    std::vector<float> down(300);
    // 101 base-rate outputs consume 404 high-rate inputs, so the second call resumes at hi + 404.
    p.down.process(0, down.data(), hi.data(), 101); // ragged calls, state across them
    p.down.process(0, down.data() + 101, hi.data() + 404, 199);
    PlainStage qn(n), qw(w);
    std::vector<float> d(601, 0.0f);
    for (size_t j = 0; j < 600; ++j)
        d[j + 1] = qw.down(hi[2 * j], hi[2 * j + 1]);
    std::vector<float> refDown(301, 0.0f);
    for (size_t i = 0; i < 300; ++i)
        refDown[i + 1] = qn.down(d[2 * i], d[2 * i + 1]);
    for (size_t i = 0; i < down.size(); ++i)
        ASSERT_NEAR(down[i], refDown[i], 1e-6f) << i;
}

TEST(Oversampler4x, UnitGainAtZeroFrequencyAndSilenceAfterClearing)
{
    Pair p;
    std::vector<float> ones(64, 1.0f), hi(256), out(64);
    for (int k = 0; k < 20; ++k) {
        p.up.process(0, hi.data(), ones.data(), 64);
        p.down.process(0, out.data(), hi.data(), 64);
    }
    for (float v : out)
        EXPECT_NEAR(v, 1.0f, 1e-5f);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(hi[i], 1.0f, 1e-5f);

    // Zero input must give exactly zero after clearBuffers, so every section's stored input and
    // output must be reset.
    p.up.clearBuffers();
    p.down.clearBuffers();
    const std::vector<float> zeros(64, 0.0f);
    p.up.process(0, hi.data(), zeros.data(), 64);
    p.down.process(0, out.data(), hi.data(), 64);
    for (float v : hi)
        EXPECT_EQ(v, 0.0f);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST(Oversampler4x, ImagesOfAToneAreFarDown)
{
    // A tone at 0.4 of the base rate; its images at 4x lie at 0.6, 1.4 and 1.6 of it.
    Pair p;
    const int n = 4000;
    std::vector<float> in(n), up(4 * n), down(n);
    for (int i = 0; i < n; ++i)
        in[i] = static_cast<float>(0.9 * std::sin(2 * kPi * 0.4 * i));
    p.up.process(0, up.data(), in.data(), n);
    // A tone at 0.4 of the base rate is 0.1 cycles per sample at 4x, and the first 400 high-rate
    // samples are skipped. Images at 0.6, 1.4 and 1.6 of the base rate fall at 0.15, 0.35 and 0.4
    // at 4x.
    const double tone = toneLevel(up, 400, 0.1);
    EXPECT_NEAR(tone, 0.9, 0.01);
    for (double image : {0.6, 1.4, 1.6})
        EXPECT_LT(20 * std::log10(toneLevel(up, 400, image / 4) / tone), -60.0) << image;

    // Down: a tone above the base Nyquist must not fold back into the band.
    for (int i = 0; i < 4 * n; ++i)
        up[i] = static_cast<float>(0.9 * std::sin(2 * kPi * (0.6 / 4) * i));
    // Here the tone is 0.15 cycles per 4x sample, which is 0.6 of the base rate. Decimation would
    // fold it to 1 - 0.6 = 0.4, so that is where the residue is measured.
    p.down.process(0, down.data(), up.data(), n);
    EXPECT_LT(20 * std::log10(toneLevel(down, 400, 0.4) / 0.9), -60.0);
}

TEST(Oversampler4x, GrowingTheChannelCountKeepsExistingChannels)
{
    Pair p;
    const auto in = noise(32);
    std::vector<float> a(128), b(128);
    p.up.process(0, a.data(), in.data(), 16);
    // Adding a channel between calls must leave channel 0's filter state intact. The 64 outputs
    // from 16 inputs must therefore match a pair that never grew.
    p.up.setChannelCount(2);
    p.up.process(0, a.data(), in.data() + 16, 16);

    Pair ref;
    ref.up.process(0, b.data(), in.data(), 16);
    ref.up.process(0, b.data(), in.data() + 16, 16);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(a[i], b[i]);
    EXPECT_EQ(p.up.channelCount(), 2);
}

TEST(Oversampler4x, GroupDelayAtLowFrequencies)
{
    // Latency of the 4x path in base-rate samples, from the phase of slow tones.
    auto delayAt = [](double f) {
        Pair p;
        const int n = 8000;
        std::vector<float> in(n), up(4 * n), down(n);
        for (int i = 0; i < n; ++i)
            in[i] = static_cast<float>(std::sin(2 * kPi * f * i));
        p.up.process(0, up.data(), in.data(), n);
        p.down.process(0, down.data(), up.data(), n);
        std::complex<double> a = 0.0, b = 0.0;
        // The first 2000 samples are skipped for settling. The input's phase minus the output's,
        // wrapped into [0, 2π) and divided by 2πf, is the delay in base-rate samples.
        for (int i = 2000; i < n; ++i) {
            a += static_cast<double>(in[i]) * std::polar(1.0, -2 * kPi * f * i);
            b += static_cast<double>(down[i]) * std::polar(1.0, -2 * kPi * f * i);
        }
        double phase = std::arg(a) - std::arg(b);
        while (phase < 0)
            phase += 2 * kPi;
        return phase / (2 * kPi * f);
    };
    // Model: a section (a + z^-2)/(1 + a z^-2) delays DC by 2(1-a)/(1+a) samples of its
    // stage's rate; up and down together give the sum over both branches, and the vector
    // layout adds one lower-rate sample per stage and direction: 1 + 1/2 + 1/2 + 1 = 3.
    double model = 3.0;
    // Each narrow coefficient adds (1 - a)/(1 + a) base samples and each wide one adds half that.
    // For a = 0.0814300 the wide term is about 0.8494 / 2 = 0.4247.
    for (double a : design(69, 0.01))
        model += (1 - a) / (1 + a);
    for (double a : design(69, 0.2))
        model += (1 - a) / (1 + a) / 2;
    EXPECT_NEAR(delayAt(0.005), model, 0.005);
    EXPECT_NEAR(delayAt(0.02), model, 0.01);
}
