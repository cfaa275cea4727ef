/*
 * Checks wavetable building and playback: the built-in saw and square shapes, the halfband
 * filter's impulse response, and rendering at a fixed-point pitch in sub-blocks. Most tests share
 * one instance that is built once, so each test rebinds the table it needs, and the binding test
 * ends by restoring the saw. The user-table test builds its own instance so that a loaded user
 * table never reaches the shared one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SignalAnalysis.h"
#include "Wavetables.h"

namespace {

Wavetables& built()
{
    static Wavetables w;
    // The comma expression runs build() once, when the function-local static is first initialised,
    // and the flag only exists to hold that result.
    static const bool once = (w.build(), true);
    (void)once;
    return w;
}

std::vector<float> renderAt(Wavetables& w, int32_t pitch, int n)
{
    std::vector<float> out(static_cast<size_t>(n));
    // The output is rendered in steps of kSubBlock samples, and the last call gets only what
    // remains of n.
    for (int i = 0; i < n; i += Wavetables::kSubBlock)
        w.render(out.data() + i, std::min(Wavetables::kSubBlock, n - i), pitch);
    return out;
}

} // namespace

TEST(Wavetables, SawRisesFromMinusOneToOneEveryPeriod)
{
    std::vector<float> saw(Wavetables::kTableLen);
    Wavetables::fillSaw(saw.data());
    for (int p : {0, 1024, 31 * 1024}) {
        EXPECT_FLOAT_EQ(saw[size_t(p)], -1.0f);
        EXPECT_FLOAT_EQ(saw[size_t(p + 1023)], 1.0f);
        // The step from -1 to 1 over 1023 intervals is 2 / 1023, about 0.001955 per sample.
        EXPECT_NEAR(saw[size_t(p + 1)] - saw[size_t(p)], 0.0019550342130987292, 1e-7);
    }
}

TEST(Wavetables, SquareShapeHasItsRecordedContour)
{
    float sq[Wavetables::kPeriod];
    Wavetables::fillSquareShape(sq);
    const auto hi = std::max_element(sq, sq + 1024);
    const auto lo = std::min_element(sq, sq + 1024);
    EXPECT_EQ(hi - sq, 64);
    EXPECT_EQ(lo - sq, 588);
    EXPECT_NEAR(*hi, 0.9993, 0.001);
    EXPECT_NEAR(*lo, -1.0291, 0.001);
    EXPECT_LT(sq[1], 0.0f); // rises at sample 2
    EXPECT_GT(sq[2], 0.0f);
    EXPECT_GT(sq[525], 0.0f); // falls at sample 526
    EXPECT_LT(sq[526], 0.0f);
    EXPECT_NEAR(sq[512], 0.42 * 1.0653, 0.02); // sagged
    EXPECT_NEAR(sq[1023], -0.44 * 1.0653, 0.02);
}

TEST(Wavetables, HalfbandImpulseIsSymmetricWithUnityDcGain)
{
    double h[Wavetables::kHalfbandTaps];
    Wavetables::halfbandImpulse(h);
    double sum = 0.0;
    for (int k = 0; k < Wavetables::kHalfbandTaps; ++k) {
        sum += h[k];
        EXPECT_DOUBLE_EQ(h[k], h[Wavetables::kHalfbandTaps - 1 - k]);
        // Every other tap away from the centre tap at index 20 must be exactly zero, the pattern a
        // halfband filter has.
        if (k != 20 && (k - 20) % 2 == 0) {
            EXPECT_EQ(h[k], 0.0) << k;
        }
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST(Wavetables, PullingBackIntoTheMiddleMakesNoClick)
{
    // One table period per 512 output samples: the output must repeat exactly, also across
    // the pull-backs at the middle of the table.
    Wavetables& w = built();
    w.bind(Wavetables::kSaw);
    const auto out = renderAt(w, 65536, 40000); // passes the middle about twice
    double worst = 0.0;
    for (size_t i = 1000; i + 512 < out.size(); ++i)
        worst = std::max(worst, double(std::fabs(out[i] - out[i + 512])));
    EXPECT_LT(worst, 1e-5);
}

TEST(Wavetables, ExcessivePitchIsBoundedAndStaysInTheTable)
{
    Wavetables& w = built();
    w.bind(Wavetables::kSaw);
    std::vector<float> out(32);
    for (int i = 0; i < 5000; ++i) {
        w.render(out.data(), 32, INT32_MAX);
        // The upper 32 bits of the playback position are the integer table index, which must stay
        // below kTableLen even when the pitch request is at its maximum.
        ASSERT_LT(w.getResampler().getPlaybackPos() >> 32, Wavetables::kTableLen) << i;
    }
    EXPECT_EQ(w.getResampler().getPitch(), Wavetables::kMaxPitch);
    w.render(out.data(), 32, INT32_MIN);
    EXPECT_EQ(w.getResampler().getPitch(), Wavetables::kMinPitch);
}

TEST(Wavetables, BindingRequestsAreTakenAtTheNextSubBlock)
{
    Wavetables& w = built();
    w.bind(Wavetables::kSaw);
    renderAt(w, 0, 320);
    w.requestBind(Wavetables::kSquare);
    // The request is only taken at the next rendered sub-block, so the old table stays bound until
    // then.
    EXPECT_EQ(w.bound(), Wavetables::kSaw);
    const auto sq = renderAt(w, 0, 4096);
    EXPECT_EQ(w.bound(), Wavetables::kSquare);
    // The square shape has a flat-topped period: far more samples near its extremes.
    int nearTop = 0;
    for (float v : sq)
        nearTop += std::fabs(v) > 0.4f;
    // More than 3000 of the 4096 samples lie beyond 0.4 in magnitude.
    EXPECT_GT(nearTop, 3000);
    // A user table that was never loaded plays silence.
    w.bind(Wavetables::kUser);
    const auto silent = renderAt(w, 0, 256);
    EXPECT_EQ(signal_analysis::peakAbs(silent.data(), silent.size()), 0.0);
    w.bind(Wavetables::kSaw);
}

TEST(Wavetables, UserTableRepeatsItsPeriod)
{
    Wavetables w;
    w.build();
    std::vector<float> period(Wavetables::kPeriod);
    for (int i = 0; i < Wavetables::kPeriod; ++i)
        period[size_t(i)] = float(std::sin(2.0 * M_PI * i / Wavetables::kPeriod));
    ASSERT_TRUE(w.buildUser(period.data()));
    w.bind(Wavetables::kUser);
    const auto out = renderAt(w, 2 * 65536, 44100);
    const std::vector<float> tail(out.begin() + 2048, out.end());
    // At pitch 2 * 65536 the 1024-sample period comes out at four times 44100 / 1024, about 172.3
    // Hz; the first 2048 samples are left out, and a unit sine has an RMS of sqrt(0.5).
    EXPECT_NEAR(signal_analysis::crossingFrequency(tail, 44100.0), 44100.0 / 1024.0 * 4.0, 0.01);
    EXPECT_NEAR(signal_analysis::rms(tail.data(), tail.size()), std::sqrt(0.5), 0.01);
}
