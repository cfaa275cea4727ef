/*
 * Checks the distortion units and the clip curves they share against stored values and plain
 * re-implementations. It covers the curve samples, how lookup interpolates and holds its ends, and
 * the two shaping functions built on lookup. It then checks each unit's output once its smoothers
 * settle, that state kept across process calls gives the same result for any chunk length, and
 * that running a clipper inside the 4x oversampler cuts aliasing. In the hot-valve and
 * clip-inferno tests a smoother steps once per process call, so the number of calls, not samples,
 * sets how far it has moved.
 */
#include "BitReducerUnit.h"
#include "ClipInfernoUnit.h"
#include "HalfbandDesign.h"
#include "HotValveUnit.h"
#include "Oversampler4x.h"
#include "OnePoleSmoother.h"
#include "OverdriveUnit.h"
#include "UltracrunchUnit.h"
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Returns n samples of amp·sin(2π·freq·i/rate) from phase zero, computed in double and rounded to
// float; for example freq = rate/4 gives 0, amp, about 0, -amp.
std::vector<float> sine(int n, double freq, double rate, double amp)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<float>(amp * std::sin(2 * kPi * freq * i / rate));
    return v;
}

// Calls f on consecutive in-place slices of x, the last one shorter when the size is not a
// multiple of chunk: a size of 10 with chunk 4 gives lengths 4, 4 and 2. chunk must be positive,
// or the loop never advances.
template <class F>
void inChunks(std::vector<float>& x, int chunk, F&& f)
{
    for (size_t i = 0; i < x.size(); i += chunk)
        f(x.data() + i, static_cast<int>(std::min<size_t>(chunk, x.size() - i)));
}

} // namespace

// Spot-checks stored samples of the three curves, then requires each to have 100 samples and scale
// 101.97, to be strictly monotone, and to have every second difference below 0.01.
TEST(ClipCurves, PassThroughTheirTellingRows)
{
    struct Row {
        int index;
        float sym, pos, neg;
    };
    const Row rows[] = {
        {0, 0.000000f, 0.006030f, 0.006030f},   {1, -0.029709f, 0.018090f, 0.018090f},
        {5, -0.154513f, 0.066332f, 0.066332f},  {10, -0.302230f, 0.126633f, 0.126633f},
        {20, -0.382617f, 0.247236f, 0.247236f}, {30, -0.408991f, 0.367839f, 0.367837f},
        {40, -0.426528f, 0.488430f, 0.488140f}, {50, -0.440992f, 0.608403f, 0.590749f},
        {60, -0.454486f, 0.710408f, 0.632490f}, {70, -0.468417f, 0.757572f, 0.650508f},
        {80, -0.484535f, 0.779346f, 0.661448f}, {90, -0.506965f, 0.792688f, 0.669221f},
        {99, -0.552156f, 0.801341f, 0.674682f},
    };
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(clipcurves::symmetric.samples[r.index], r.sym) << r.index;
        EXPECT_FLOAT_EQ(clipcurves::positive.samples[r.index], r.pos) << r.index;
        EXPECT_FLOAT_EQ(clipcurves::negative.samples[r.index], r.neg) << r.index;
    }
    for (const ClipCurve* c : {&clipcurves::symmetric, &clipcurves::positive, &clipcurves::negative}) {
        ASSERT_EQ(c->count, 100);
        EXPECT_FLOAT_EQ(c->scale, 101.97f);
        // The symmetric curve falls while the other two rise, so its differences are negated
        // before being required positive.
        const double dir = c == &clipcurves::symmetric ? -1.0 : 1.0;
        for (int i = 1; i < 100; ++i)
            EXPECT_GT(dir * (c->samples[i] - c->samples[i - 1]), 0.0) << i; // monotone
        for (int i = 2; i < 100; ++i) // smooth: no kink bigger than the rows themselves show
            EXPECT_LT(std::fabs(c->samples[i] - 2 * c->samples[i - 1] + c->samples[i - 2]), 0.01) << i;
    }
}

TEST(ClipCurves, LookupBlendsAndHoldsItsEnds)
{
    const ClipCurve& c = clipcurves::positive;
    // Far below the range, lookup holds the first sample.
    EXPECT_FLOAT_EQ(c.lookup(-5.0), c.samples[0]);
    // Within one step below the minimum the index truncates to 0 and the first segment
    // goes on; a full step below, the first sample holds.
    EXPECT_NEAR(c.lookup(0.006 - 0.5 / 101.97), 1.5 * c.samples[0] - 0.5 * c.samples[1], 1e-6);
    // At 0.0 the fractional index is -0.006·101.97 ≈ -0.61, still inside the extended first
    // segment, so the value is extrapolated along it.
    EXPECT_NEAR(c.lookup(0.0), c.samples[0] - 0.006 * 101.97 * (c.samples[1] - c.samples[0]), 1e-6);
    EXPECT_FLOAT_EQ(c.lookup(0.006 - 1.0 / 101.97), c.samples[0]);
    EXPECT_FLOAT_EQ(c.lookup(0.006), c.samples[0]);
    // Index exactly 99 gives the last sample, and any input beyond it holds that sample.
    EXPECT_FLOAT_EQ(c.lookup(0.006 + 99 / 101.97), c.samples[99]);
    EXPECT_FLOAT_EQ(c.lookup(50.0), c.samples[99]);
    // Index 10.25 blends samples 10 and 11 with weights 0.75 and 0.25.
    EXPECT_NEAR(c.lookup(0.006 + 10.25 / 101.97), 0.75 * c.samples[10] + 0.25 * c.samples[11], 1e-6);
    // Slope about 1.23 per input unit on the straight part.
    EXPECT_NEAR((c.lookup(0.3) - c.lookup(0.1)) / 0.2, 1.23, 0.01);

    // shapeSymmetric compresses the magnitude as |a|/(|a|+3) before the lookup, so 0.3 is read at
    // 0.3/3.3 ≈ 0.091.
    EXPECT_NEAR(shapeSymmetric(0.3), clipcurves::symmetric.lookup(0.3 / 3.3), 1e-7); // index 9.27
    EXPECT_NEAR(shapeSymmetric(0.3), -0.2883, 0.001);
    // The symmetric shape inverts the sign of its input and is odd.
    EXPECT_GT(shapeSymmetric(-0.3), 0.0);
    EXPECT_LT(shapeSymmetric(0.3), 0.0);
    EXPECT_NEAR(shapeSymmetric(-0.3), -shapeSymmetric(0.3), 1e-12);
    // The asymmetric shape reads the positive curve for positive input and the negated negative
    // curve for negative input. At ±10 both lookups are past index 99, so they return the final
    // samples.
    EXPECT_NEAR(shapeAsymmetric(0.5), c.lookup(0.5), 1e-7);
    EXPECT_NEAR(shapeAsymmetric(-0.5), -clipcurves::negative.lookup(0.5), 1e-7);
    EXPECT_NEAR(shapeAsymmetric(10.0), 0.801341, 1e-6);
    EXPECT_NEAR(shapeAsymmetric(-10.0), -0.674682, 1e-6);
}

TEST(ClipCurves, ShapesFollowTheStoredCurvesEverywhere)
{
    // A wide sweep and a fine one near zero, where the output curve's first segment is read
    // below its start and its magnitude taken.
    for (const double step : {4e-4, 1e-6}) {
        for (int n = -30000; n <= 30000; ++n) {
            const double a = n * step, mag = std::fabs(a);
            // This is the symmetric shape's definition: look up the compressed magnitude, then
            // copy the input's sign.
            const double sym = clipcurves::symmetric.lookup(mag / (mag + 3.0));
            ASSERT_NEAR(shapeSymmetric(a), a < 0 ? -sym : sym, 1e-7) << a;
            // The fabs matters near zero, where the lookup extrapolates below the first sample and
            // can go negative: lookup(0) on the positive curve is about 0.006030 - 0.61·0.01206 ≈
            // -0.0013.
            const double asym = std::fabs((a >= 0 ? clipcurves::positive : clipcurves::negative).lookup(mag));
            ASSERT_NEAR(shapeAsymmetric(a), a >= 0 ? asym : -asym, 1e-7) << a;
        }
    }
}

// With mix 0 every sample, those of the first block included, must equal the input exactly.
TEST(OverdriveUnit, MixZeroIsTheIdentityOnceSettled)
{
    OverdriveUnit od;
    od.setParam1(1.0);
    od.setParam2(0.0);
    auto x = sine(64 * 200, 110, 44100, 0.9);
    const auto dry = x;
    inChunks(x, 64, [&](float* p, int n) { od.process(p, n); });
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(x[i], dry[i]) << i;
}

TEST(OverdriveUnit, FullMixCompressesLoudPartsMoreThanQuietOnes)
{
    OverdriveUnit od;
    od.setParam1(0.5);
    od.setParam2(1.0);
    std::vector<float> warm(64 * 400, 0.1f);
    // Param1 0.5 gives c = 10.5. After 400 blocks the output of single samples is compared to the
    // closed form v·G·(c+|v|)/(1+(c-1)|v|+v²).
    inChunks(warm, 64, [&](float* p, int n) { od.process(p, n); }); // smoothers and gain settle
    // Gain settles at 10^(-c/40) with c = 1 + 19 * 0.5 = 10.5.
    const double c = 10.5, G = std::pow(10.0, -c / 40);
    auto shaped = [&](double v) {
        double t = std::fabs(v);
        return v * G * (c + t) / (1 + (c - 1) * t + v * v);
    };
    for (float v : {0.01f, 0.2f, 0.5f, 1.0f, -0.7f}) {
        std::vector<float> one(1, v);
        od.process(one.data(), 1);
        EXPECT_NEAR(one[0], shaped(v), 1e-4) << v;
    }
    // The gain per unit of input is larger when the input is quiet. At 1.0 the ratio is
    // G·11.5/11.5 = G, while at 0.01 it is G·10.51/1.0951, about 9.6·G.
    EXPECT_GT(shaped(0.01) / 0.01, shaped(1.0) / 1.0);
}

TEST(UltracrunchUnit, ClipsWhereTheGainDecidesAndPassesTheRest)
{
    UltracrunchUnit u; // gain base 0.11 -> gain 1.331, threshold 0.25
    struct Case {
        float in, out;
    };
    // The gain only decides whether a sample clips. 0.18·1.331 ≈ 0.240 stays under 0.25 and comes
    // out halved as 0.09. 0.2·1.331 ≈ 0.266 exceeds it and gives the halved threshold 0.125, with
    // the sign kept.
    for (const Case c : {Case{0.18f, 0.09f}, Case{0.2f, 0.125f}, Case{-0.2f, -0.125f}, Case{-0.18f, -0.09f},
                         Case{0.0f, 0.0f}, Case{5.0f, 0.125f}}) {
        float v = c.in;
        u.process(&v, 1);
        EXPECT_FLOAT_EQ(v, c.out) << c.in;
    }
    u.setParam1(1.0);
    u.setParam2(1.0);
    // With both parameters at 1 the gain base rises to 0.41 and the threshold to 0.6.
    EXPECT_FLOAT_EQ(u.gainBase(), 0.41f);
    EXPECT_FLOAT_EQ(u.threshold(), 0.6f);
}

TEST(BitReducerUnit, HoldsEachValueForTheHoldLength)
{
    auto x = sine(1000, 440, 44100, 0.8);
    BitReducerUnit identity;
    identity.setParam1(0.0);
    identity.setParam2(0.77);
    auto y = x;
    // With param1 at 0, the output must match the input to within 1e-6 whatever param2 is.
    inChunks(y, 37, [&](float* p, int n) { identity.process(p, n); });
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(y[i], x[i], 1e-6) << i;

    BitReducerUnit coarse;
    coarse.setParam1(1.0);
    coarse.setParam2(1.0);
    // Both parameters at 1 give a hold of 25 samples.
    EXPECT_EQ(coarse.holdLength(), 25);
    y = x;
    inChunks(y, 37, [&](float* p, int n) { coarse.process(p, n); }); // counter runs across calls
    // Sample i repeats the input at the start of its 25-sample group, so i = 60 takes x[50].
    // Chunks of 37 cross group edges, so this only holds if the hold counter carries over between
    // calls.
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ(y[i], x[i - i % 25]) << i;

    BitReducerUnit odd; // garbage parameters give a usable hold
    // NaN falls back to a hold of 1, and a huge value is capped at 25.
    odd.setParam1(std::nan(""));
    EXPECT_EQ(odd.holdLength(), 1);
    odd.setParam1(1e9);
    EXPECT_EQ(odd.holdLength(), 25);
}

TEST(HotValveUnit, FollowsItsExponentialCurveAndHasNoSecondParameter)
{
    HotValveUnit hv;
    hv.prepare(44100);
    hv.setParam1(0.6);
    std::vector<float> warm(256 * 3000, 0.0f); // the smoother steps once per call
    inChunks(warm, 256, [&](float* p, int n) { hv.process(p, n); });
    // The drive settles at 0.6, giving l = 3 + 32·0.6 = 22.2 dB, m = 10^(22.2/20) ≈ 12.9 and e ≈
    // 0.019.
    const double dr = 0.6, l = 3 + 32 * dr, m = std::pow(10.0, l / 20), e = 0.25 / m;
    // With drive 0.6, level = 1 - 0.375·log10(61) ≈ 0.331.
    const double level = 1 - 0.375 * std::log10(100 * dr + 1);
    EXPECT_NEAR(hv.outputLevel(), level, 1e-5);
    for (double v : {-1.0, -0.3, -0.01, 0.0, 0.02, 0.4, 1.0}) {
        const double r = v * m;
        // With e = 0 this ratio reduces to tanh(r); e makes the positive and negative halves
        // differ.
        const double ref = level * (std::exp(r * (1 - e)) - std::exp(-r * (1 + e))) /
                           ((std::exp(-r) + std::exp(r)) * (1 + e)) / 1.3;
        float x = static_cast<float>(v);
        hv.process(&x, 1);
        EXPECT_NEAR(x, ref, 2e-5) << v;
    }
    float huge = 1e6f; // the plain formula gives inf / inf here
    hv.process(&huge, 1);
    EXPECT_TRUE(std::isfinite(huge));
}

// While the drive still moves, the gain follows it sample by sample; chunks of any length,
// ragged ends included, give the curve of a plain model.
TEST(HotValveUnit, FollowsAMovingDriveInChunksOfAnyLength)
{
    HotValveUnit hv;
    hv.prepare(44100);
    hv.setParam1(0.8);
    OnePoleSmoother drive(4.0, 4.0 * 44100); // the unit's, stepped once per call
    drive.reset();
    // The dB state starts at 0 and carries across chunks, as the unit's own state must for the
    // comparison to hold.
    double db = 0.0;
    for (int n : {1, 3, 37, 2, 64, 5, 130, 7}) {
        std::vector<float> x = sine(n, 440.0 + n, 44100.0, 0.5);
        const std::vector<float> in = x;
        hv.process(x.data(), n);
        // The smoother steps once per chunk, and its new value applies to every sample of that
        // chunk.
        const double d = drive.step(0.8f);
        const double level = 1 - 0.375 * std::log10(100 * d + 1);
        const double dbTarget = 0.01 * (3 + 32 * d);
        for (int i = 0; i < n; ++i) {
            // The dB gain is smoothed per sample by a one-pole with coefficient 0.99 fed
            // 0.01·target, so it converges to the target itself, since 0.01/(1-0.99) = 1.
            db = 0.99 * db + dbTarget;
            const double m = std::pow(10.0, db / 20), e = 0.25 / m, r = in[size_t(i)] * m;
            const double ref = level * (std::exp(r * (1 - e)) - std::exp(-r * (1 + e))) /
                               ((std::exp(-r) + std::exp(r)) * (1 + e)) / 1.3;
            EXPECT_NEAR(x[size_t(i)], ref, 2e-5) << "chunk " << n << " sample " << i;
        }
    }
}

TEST(ClipInfernoUnit, DriveNeverFallsBelowFour)
{
    // The drive is param1·32 but never below 4. With a 0.1 sine, d = 4 clips only above 0.8/4 =
    // 0.2, so the settled peak is 0.1·4·0.25 = 0.1. The tolerance leaves room for the high-passes.
    for (double p1 : {0.0, 0.05, 0.1}) { // 0.1 * 32 = 3.2, still below 4
        ClipInfernoUnit ci;
        ci.prepare(44100);
        ci.setParam1(p1);
        auto x = sine(4 * 44100, 1000, 4 * 44100, 0.1);
        inChunks(x, 256, [&](float* p, int n) { ci.processPreStage(p, n); });
        float peak = 0.0f;
        // Only the second half is measured, leaving the first half for the smoothers and filters
        // to settle.
        for (size_t i = x.size() / 2; i < x.size(); ++i)
            peak = std::max(peak, std::fabs(x[i]));
        EXPECT_NEAR(peak, 0.1f * 4 * 0.25f, 0.003f) << p1;
    }
    ClipInfernoUnit hot;
    hot.prepare(44100);
    hot.setParam1(1.0); // drive 32: clips at 0.8, then level 0.25
    auto x = sine(4 * 44100, 1000, 4 * 44100, 0.1);
    inChunks(x, 256, [&](float* p, int n) { hot.processPreStage(p, n); });
    float peak = 0.0f;
    for (size_t i = x.size() / 2; i < x.size(); ++i)
        peak = std::max(peak, std::fabs(x[i]));
    // At drive 32 the clip limit 0.8/32 = 0.025 lies below the 0.1 peak, so the output is
    // 0.025·32·0.25 = 0.2.
    EXPECT_FLOAT_EQ(peak, 0.2f);
}

TEST(ClipInfernoUnit, PreStageIsThePlainCascadeForAnyChunkLength)
{
    // Every short length takes a different way into and out of the pipelined loop; the bits
    // must be those of the three high-passes run one after the other.
    for (int chunk : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 256}) {
        ClipInfernoUnit ci;
        ci.prepare(48000);
        ci.setParam1(0.7);
        auto x = sine(4 * 2048, 220, 4 * 48000, 0.3);
        auto want = x;
        OnePoleSmoother drive(4.0, 4 * 48000.0);
        // The one-pole high-pass coefficient is scaled by 44100/(4·48000), so it shrinks in
        // proportion as the processing rate grows.
        const double k = 44100.0 / (4.0 * 48000) * (0.25 * 0.025 + 0.001700675);
        double s1 = 0, s2 = 0, s3 = 0;
        inChunks(want, chunk, [&](float* p, int n) {
            // The drive steps once per chunk and is floored at 4, as in the previous test.
            const double d = std::max(drive.step(0.7f) * 100.0 * 0.32, 4.0);
            for (int i = 0; i < n; ++i) {
                double w = p[i];
                s1 += (w - s1) * k;
                w -= s1;
                s2 += (w - s2) * k;
                w -= s2;
                s3 += (w - s3) * k;
                w -= s3;
                // The signal is clipped at ±0.8/d and then multiplied by d·0.25, so a clipped
                // sample always comes out at ±0.2 whatever d is.
                p[i] = float(std::min(std::max(w, -0.8 / d), 0.8 / d) * (d * 0.25));
            }
        });
        inChunks(x, chunk, [&](float* p, int n) { ci.processPreStage(p, n); });
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(x[i], want[i]) << "chunk " << chunk << " sample " << i;
    }
}

TEST(ClipInfernoUnit, CircuitIsNearlySilentForSilenceAndBoundedForLoudInput)
{
    // The output curve does not pass through 0 (its first sample is 0.00603), so silence
    // leaves a small offset, as the circuit does.
    ClipInfernoUnit ci;
    ci.prepare(44100);
    std::vector<float> zeros(4 * 44100, 0.0f);
    inChunks(zeros, 256, [&](float* p, int n) {
        ci.processPreStage(p, n);
        ci.processCircuit(p, n);
    });
    for (float v : zeros)
        ASSERT_LT(std::fabs(v), 0.01f);

    // At full drive and for both scream settings, a full-scale 55 Hz sine must stay finite, peak
    // below 2 and still carry energy in the second half.
    for (double scream : {0.0, 1.0}) {
        ClipInfernoUnit loud;
        loud.prepare(48000);
        loud.setParam1(1.0);
        loud.setParam2(scream);
        auto x = sine(4 * 48000, 55, 4 * 48000, 1.0);
        inChunks(x, 256, [&](float* p, int n) {
            loud.processPreStage(p, n);
            loud.processCircuit(p, n);
        });
        double peak = 0, energy = 0;
        for (size_t i = x.size() / 2; i < x.size(); ++i) {
            ASSERT_TRUE(std::isfinite(x[i]));
            peak = std::max(peak, std::fabs(double(x[i])));
            energy += double(x[i]) * x[i];
        }
        EXPECT_LT(peak, 2.0) << scream;
        EXPECT_GT(energy, 1.0) << scream; // it does pass sound
    }
}

TEST(UltracrunchUnit, FourTimesOversamplingCutsAliasingByAtLeast20dB)
{
    // A 5 kHz sine at 0.9: the clipper's harmonics above 22 kHz fold back to frequencies
    // that are not multiples of 5 kHz. Measure that inharmonic residue at both rates.
    const double rate = 44100, f = 5000;
    const int n = 4410 * 4; // 500 * 4 whole periods
    auto inharmonic = [&](const std::vector<float>& y) {
        // Remove DC and the harmonics below Nyquist by projection; what remains is aliasing.
        const size_t from = y.size() - n;
        double total = 0, harmonic = 0;
        for (size_t i = from; i < y.size(); ++i)
            total += double(y[i]) * y[i];
        // Projects onto DC and each multiple of 5 kHz below 22.05 kHz, that is k = 0 to 4. Since n
        // covers whole periods these bases are orthogonal, so their energies add: the norm of DC
        // is n, that of each other basis n/2.
        for (int k = 0; k * f < rate / 2; ++k) {
            double c = 0, s = 0;
            for (size_t i = from; i < y.size(); ++i) {
                c += y[i] * std::cos(2 * kPi * k * f * i / rate);
                s += y[i] * std::sin(2 * kPi * k * f * i / rate);
            }
            harmonic += (c * c + s * s) / (k == 0 ? n : n / 2.0);
        }
        return total - harmonic;
    };
    // The signal is 2n samples long and only the last n are measured, leaving the first half for
    // filters and state to settle.
    auto x = sine(2 * n, f, rate, 0.9);

    auto plain = x;
    UltracrunchUnit u1;
    inChunks(plain, 64, [&](float* p, int c) { u1.process(p, c); });

    std::vector<double> nc(8), wc(3);
    designHalfbandCoefs(nc.data(), 69, 0.01);
    designHalfbandCoefs(wc.data(), 69, 0.2);
    Upsampler4x up;
    Downsampler4x down;
    up.setChannelCount(1);
    down.setChannelCount(1);
    up.setCoefs(0, nc.data(), wc.data());
    down.setCoefs(0, nc.data(), wc.data());
    UltracrunchUnit u4;
    auto over = x;
    // Holds 4·64 = 256 upsampled samples, enough for the longest chunk.
    std::vector<float> work(256);
    inChunks(over, 64, [&](float* p, int c) {
        up.process(0, work.data(), p, c);
        u4.process(work.data(), 4 * c);
        down.process(0, p, work.data(), c);
    });
    // 20 dB means the oversampled path keeps at most a hundredth of the plain path's inharmonic
    // energy.
    const double gainDb = 10 * std::log10(inharmonic(plain) / inharmonic(over));
    EXPECT_GE(gainDb, 20.0);
}

namespace {
// The circuit written out term by term as designed, without any kept terms.
struct CircuitModel {
    double s = 44100, S = s * s;
    double K1 = 4.3384046341364e-10 * s, K2 = 3.41041934946762e-8 + s * (K1 - 8.99037897457717e-9);
    double K3 = 6.82083869893523e-8 - 8.6768092682728e-10 * S;
    double K4 = 3.41041934946762e-8 + s * (8.99037897457717e-9 + K1), K5 = 1 / K4;
    double K6 = 3.64865447573811e-11 * s, K7 = 0.000414619826788421 + s * (K6 - 1.9073341271921e-5);
    double K8 = 0.000829239653576842 - 7.29730895147621e-11 * S;
    double K9 = 0.000414619826788421 + s * (1.9073341271921e-5 + K6), K10 = 1 / K9;
    double K11 = 1.82432723786905e-5 * s, K12 = -K11, K13 = 2.08332871602678e-5 * s, K19 = -K13;
    double K14 = 2.21630714470934e-6 + K13, K15 = (2.21630714470934e-6 - K13) / K14;
    double K16 = 9.4e-8 * s, K17 = 0.0004418 * s, K18 = 1 / ((1 + K17) * K9), K18b = -(1 - K17) / (1 + K17);
    double K20 = 1 / K14, K21 = S / K4;
    double h = 0, m = 0, u1 = 0, u2 = 0, p1 = 0, q1 = 0, t1 = 0, D1 = 0, D2 = 0, G1 = 0, I = 0;

    // Advances the model by one sample. sc is the scream smoother's value for the current chunk,
    // and screamTarget is the raw setting, which fixes the output level.
    float tick(double v, double sc, double screamTarget)
    {
        const double c = 0.45 - 0.2 * screamTarget;
        // Rounding these intermediates to float is part of the model; the comparison allows only
        // 1e-6.
        const double fm = 0.007 * float(sc * 0.3);
        const double out = 0.007 * std::pow(10.0, 0.05 * float(32 * c - 20));
        // h converges to 1.
        h = 0.993 * h + 0.007 * (1 - 0.0);
        m = 0.993 * m + fm;
        const double u = v - K10 * (K8 * u1 + K7 * u2);
        const double p = K11 * u + 0.000829239653576842 * u1 + K12 * u2;
        const double A = K16 * (5700 + 500000 * m);
        const double q = K18 * ((1 + A) * p + (1 - A) * p1) + K18b * q1;
        const double w = K10 * p;
        const double z = shapeSymmetric(q - w);
        const double B = 0.5 + 0.75 * m, o = 3.91923990498812e-5 * h, Cn = -9.26800656732889e-10 * B;
        const double Dd = 0.0593824228028504 + s * (3.91923990498812e-5 - o);
        const double t = -(z + K15 * t1 - w);
        const double D = K20 * (K19 * t1 + K13 * t) - K5 * (K3 * D1 + K2 * D2);
        const double G = shapeAsymmetric(K21 * (Cn * D + 1.85360131346578e-9 * B * D1 + Cn * D2)) -
                         G1 * (0.0593824228028504 + s * (o - 3.91923990498812e-5)) / Dd;
        I = 0.993 * I + out;
        const double y = I * (G + G1) / Dd * 0.0593824228028504;
        // The states shift only after every term of this sample has used their previous values.
        u2 = u1, u1 = u, p1 = p, q1 = q, t1 = t, D2 = D1, D1 = D, G1 = G;
        return float(y);
    }
};
} // namespace

TEST(ClipInfernoUnit, CircuitMatchesItsTermByTermModel)
{
    ClipInfernoUnit ci;
    ci.prepare(44100);
    ci.setParam2(0.8);
    CircuitModel model;
    OnePoleSmoother scream(4.0, 4 * 44100.0);
    auto x = sine(4 * 8192, 330, 4 * 44100, 0.2);
    // Each 256-sample chunk goes through the unit's circuit stage. The scream smoother steps once
    // per chunk, so sc holds for all of its samples.
    for (size_t at = 0; at < x.size(); at += 256) {
        std::vector<float> chunk(x.begin() + at, x.begin() + at + 256);
        ci.processCircuit(chunk.data(), 256);
        const double sc = scream.step(0.8f);
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR(chunk[i], model.tick(x[at + i], sc, 0.8), 1e-6) << at + i;
    }
}
