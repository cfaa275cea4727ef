/*
 * Tests MipMapFlt, which keeps a sample with margins and a chain of levels, each made by half-band
 * filtering and halving the level above. initSample must come first and refuses unusable set-ups.
 * fillSample then accepts the sample in pieces and returns true once the whole length has arrived,
 * after which levels can be read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MipMapFlt.h"
#include "SignalAnalysis.h"

using rspl::MipMapFlt;

namespace {

// Kaiser-windowed half-band low-pass, the kind the engine hands to its mip-maps.
std::vector<double> halfband(int taps)
{
    // i0 sums 40 terms of the zeroth-order modified Bessel series, where the window argument is at
    // most 8. The half-band sinc is 0.5 at the centre and zero at every other even offset, so 20
    // of the 41 taps are zero.
    std::vector<double> h(static_cast<size_t>(taps));
    const int half = taps / 2;
    auto i0 = [](double x) {
        double s = 1.0, t = 1.0;
        for (int k = 1; k < 40; ++k) {
            t *= (x / (2.0 * k)) * (x / (2.0 * k));
            s += t;
        }
        return s;
    };
    for (int n = -half; n <= half; ++n) {
        const double r = double(n) / half;
        const double w = i0(8.0 * std::sqrt(1.0 - r * r)) / i0(8.0);
        const double s = n == 0 ? 0.5 : std::sin(M_PI * n / 2.0) / (M_PI * n);
        h[size_t(n + half)] = s * w;
    }
    return h;
}

std::vector<float> sine(int len, double cyclesPerSample)
{
    std::vector<float> v(static_cast<size_t>(len));
    for (int i = 0; i < len; ++i)
        v[size_t(i)] = float(std::sin(2.0 * M_PI * cyclesPerSample * i));
    return v;
}

std::vector<float> middleOfLevel(const MipMapFlt& m, int level)
{
    const int32_t len = m.getLevelLen(level);
    const float* p = m.useLevel(level);
    // Keeps the middle half of a level, away from the ends where the filter meets the margins.
    return std::vector<float>(p + len / 4, p + 3 * len / 4);
}

} // namespace

TEST(RsplMipMap, RejectsUnusableSetUps)
{
    const auto h = halfband(41);
    MipMapFlt m;
    EXPECT_FALSE(m.initSample(0, 80, 80, 12, h.data(), 41));
    EXPECT_FALSE(m.initSample(32768, 80, 80, 12, h.data(), 40)); // even tap count
    EXPECT_FALSE(m.initSample(32768, 80, 80, 17, h.data(), 41));
    EXPECT_FALSE(m.initSample(1024, 80, 80, 12, h.data(), 41)); // top level would be empty
    EXPECT_FALSE(m.initSample(32768, -1, 80, 12, h.data(), 41));
    EXPECT_FALSE(m.initSample(32768, 80, 80, 12, nullptr, 41));
    EXPECT_FALSE(m.isReady());
}

TEST(RsplMipMap, FillsInPiecesAndBuildsHalvedLevels)
{
    const auto h = halfband(41);
    MipMapFlt m;
    ASSERT_TRUE(m.initSample(32768, 80, 80, 12, h.data(), 41));
    const auto s = sine(32768, 1.0 / 256.0);
    // 10000 + 20000 leaves 2768 samples outstanding, so the third call completes the sample.
    EXPECT_FALSE(m.fillSample(s.data(), 10000));
    EXPECT_FALSE(m.fillSample(s.data() + 10000, 20000));
    EXPECT_TRUE(m.fillSample(s.data() + 30000, 5000)); // surplus is ignored
    ASSERT_TRUE(m.isReady());
    for (int l = 0; l < 12; ++l)
        EXPECT_EQ(m.getLevelLen(l), 32768 >> l);
    // Margins read as silence before the sample and hold the filter's tail after it.
    EXPECT_EQ(m.useLevel(0)[-80], 0.0f);
    EXPECT_EQ(m.useLevel(0)[32768 + 79], 0.0f);
}

// Every sample of a level, margins and ends included, is the filter's sum over the level
// above taken one tap after the other, with samples outside it as silence: exactly, for
// odd and even lengths and margins.
TEST(RsplMipMap, EachLevelIsExactlyTheFilteredLevelAbove)
{
    const auto h = halfband(41);
    struct SetUp {
        int32_t length, pre, post;
        int levels;
    };
    for (const SetUp& c :
         {SetUp{32768, 80, 80, 12}, SetUp{1001, 7, 3, 4}, SetUp{517, 0, 21, 5}, SetUp{64, 30, 30, 3}}) {
        MipMapFlt m;
        ASSERT_TRUE(m.initSample(c.length, c.pre, c.post, c.levels, h.data(), 41));
        std::vector<float> s(size_t(c.length));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = float(std::sin(0.37 * double(i)) + 0.25 * std::cos(0.011 * double(i * i % 977)));
        ASSERT_TRUE(m.fillSample(s.data(), c.length));
        for (int l = 1; l < c.levels; ++l) {
            // above points at the start of the level above's pre margin, so j = 2i + pre + k. For
            // i = 0, tap k reads the level-above sample k. i also spans both margins of the level
            // being checked.
            const float* above = m.useLevel(l - 1) - c.pre;
            const int64_t aboveSize = c.pre + int64_t(m.getLevelLen(l - 1)) + c.post;
            for (int64_t i = -c.pre; i < m.getLevelLen(l) + c.post; ++i) {
                double acc = 0.0;
                for (int k = -20; k <= 20; ++k) {
                    const int64_t j = 2 * i + c.pre + k;
                    if (h[size_t(k + 20)] != 0.0 && j >= 0 && j < aboveSize)
                        acc += h[size_t(k + 20)] * double(above[j]);
                }
                ASSERT_EQ(m.useLevel(l)[i], float(acc)) << c.length << " level " << l << " sample " << i;
            }
        }
    }
}

TEST(RsplMipMap, EachLevelKeepsThePassBandAndHalvesThePeriod)
{
    const auto h = halfband(41);
    MipMapFlt m;
    ASSERT_TRUE(m.initSample(32768, 80, 80, 12, h.data(), 41));
    m.fillSample(sine(32768, 1.0 / 512.0).data(), 32768);
    // Each level halves the rate, so level l holds the sine at 2^l/512 cycles per sample, which is
    // 0.125 at level 6 and still in the pass band. A unit sine's RMS must therefore stay at √0.5.
    for (int l = 1; l <= 6; ++l) {
        const auto mid = middleOfLevel(m, l);
        SCOPED_TRACE(l);
        EXPECT_NEAR(signal_analysis::rms(mid.data(), mid.size()), std::sqrt(0.5), 0.002);
        EXPECT_NEAR(signal_analysis::crossingFrequency(mid, 1.0), double(1 << l) / 512.0, 1e-6);
    }
}

TEST(RsplMipMap, DecimationRemovesTheUpperHalfBand)
{
    const auto h = halfband(41);
    // All three frequencies lie above 0.25, the Nyquist frequency of level 1, so they must be at
    // least 60 dB down rather than folded back.
    for (double f : {0.32, 0.4, 0.45}) {
        SCOPED_TRACE(f);
        MipMapFlt m;
        ASSERT_TRUE(m.initSample(32768, 80, 80, 4, h.data(), 41));
        m.fillSample(sine(32768, f).data(), 32768);
        const auto mid = middleOfLevel(m, 1);
        const double db = 20.0 * std::log10(signal_analysis::rms(mid.data(), mid.size()) / std::sqrt(0.5));
        EXPECT_LT(db, -60.0);
    }
}
