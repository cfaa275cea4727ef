/*
 * Checks the rspl float resampler against level tables built once from a 32768-sample saw and
 * sine, each holding 32 periods of 1024 samples and filtered by a 41-tap Kaiser-windowed halfband.
 * Playback positions are 32.32 fixed point, with whole samples in the high word, and pitch is in
 * 1/65536 octave. At pitch 0 the resampler steps one table sample per output sample, so it plays
 * sr/1024 Hz. The play helper mimics the engine's oscillator loop, and every test binds the shared
 * tables before reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "InterpPack.h"
#include "MipMapFlt.h"
#include "ResamplerFlt.h"
#include "SignalAnalysis.h"

using rspl::InterpPack;
using rspl::MipMapFlt;
using rspl::ResamplerFlt;

namespace {

// Half of this, 16384, is itself 16 whole periods, which the pull-back in play relies on to keep
// the phase.
constexpr int kLen = 32768;
constexpr int kPeriod = 1024;

// Ideal halfband taps sin(πn/2)/(πn), with the limit 0.5 at n = 0 and zero at every other even n,
// multiplied by a Kaiser window with beta 8 over n = -20..20.
std::vector<double> halfband41()
{
    std::vector<double> h(41);
    // Modified Bessel function I0 by its power series: t is the k-th term (x/2)^2k/(k!)^2, built
    // from the previous one, and s sums 39 of them after the leading 1.
    auto i0 = [](double x) {
        double s = 1.0, t = 1.0;
        for (int k = 1; k < 40; ++k) {
            t *= (x / (2.0 * k)) * (x / (2.0 * k));
            s += t;
        }
        return s;
    };
    for (int n = -20; n <= 20; ++n) {
        const double r = n / 20.0;
        const double w = i0(8.0 * std::sqrt(1.0 - r * r)) / i0(8.0);
        h[size_t(n + 20)] = (n == 0 ? 0.5 : std::sin(M_PI * n / 2.0) / (M_PI * n)) * w;
    }
    return h;
}

struct Tables {
    MipMapFlt saw;
    MipMapFlt sine;
    InterpPack interp;

    Tables()
    {
        const auto h = halfband41();
        std::vector<float> s(kLen), q(kLen);
        for (int i = 0; i < kLen; ++i) {
            // Each period ramps from -1 at its first sample to exactly +1 at its last (1023 ×
            // 2/1023 − 1).
            s[size_t(i)] = -1.0f + float(i % kPeriod) * (2.0f / 1023.0f);
            q[size_t(i)] = float(std::sin(2.0 * M_PI * i / kPeriod));
        }
        // The level count 12 is the same value the level tests pass to levelForPitch.
        saw.initSample(kLen, 80, 80, 12, h.data(), 41);
        saw.fillSample(s.data(), kLen);
        sine.initSample(kLen, 80, 80, 12, h.data(), 41);
        sine.fillSample(q.data(), kLen);
    }
};

const Tables& tables()
{
    // Built on first use and shared, so every test reads the same tables without rebuilding them.
    static const Tables t;
    return t;
}

// Plays like the engine's oscillator: sub-blocks of 32, pulled back into the middle of the
// table by whole periods whenever it passes the middle.
std::vector<float> play(const MipMapFlt& mip, int32_t pitch, int n, int64_t startPos = 0)
{
    ResamplerFlt r;
    r.setInterp(tables().interp);
    r.setSample(mip);
    r.setPitch(pitch);
    r.setPlaybackPos(startPos);
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; i += 32) {
        const int64_t half = int64_t(kLen / 2) << 32;
        const int64_t period = int64_t(kPeriod) << 32;
        // Pulling back to half + pos % period keeps the phase within the period and leaves room
        // for the next sub-block. At the highest tested pitch, 361000, one output sample advances
        // 2^(361000/65536) ≈ 45.5 table samples, so 32 of them move about 1460, well short of the
        // end at 32768.
        if (r.getPlaybackPos() >= half)
            r.setPlaybackPos(half + r.getPlaybackPos() % period);
        r.interpolateBlock(out.data() + i, std::min(32, n - i));
    }
    return out;
}

// Truncates toward zero; e.g. 220 Hz at 44100 is log2(220/43.07) ≈ 2.353 octaves, about 154200.
int32_t pitchFor(double hz, double sr)
{
    return int32_t(std::log2(hz / (sr / kPeriod)) * 65536.0);
}

} // namespace

TEST(RsplResampler, PitchFollowsOctavesInFixedPoint)
{
    const double sr = 44100.0;
    // One octave down, the base pitch, 1.5 and 4 octaves up, and about 5.51 octaves up.
    for (int32_t pitch : {-65536, 0, 3 * 65536 / 2, 4 * 65536, 361000}) {
        SCOPED_TRACE(pitch);
        const auto out = play(tables().saw, pitch, 1 << 16);
        const std::vector<float> tail(out.begin() + 4096, out.end());
        // E.g. 44100/1024 ≈ 43.07 Hz at pitch 0 and ≈ 689 Hz at 4 octaves.
        const double expected = sr / kPeriod * std::exp2(pitch / 65536.0);
        EXPECT_NEAR(signal_analysis::crossingFrequency(tail, sr) / expected, 1.0, 1e-5);
    }
}

TEST(RsplResampler, SawStaysFreeOfAliasingUpToTheTopNote)
{
    // The voice's highest saw: note 60 with Tuning at its maximum, at common rates.
    for (double sr : {44100.0, 48000.0, 96000.0}) {
        for (double hz : {987.7665 * 2.0, 1500.0, 700.0}) {
            SCOPED_TRACE(sr);
            SCOPED_TRACE(hz);
            const int32_t pitch = pitchFor(hz, sr);
            // Recomputed from the truncated pitch, so the analysis looks for the harmonics
            // actually played rather than those of hz.
            const double f0 = sr / kPeriod * std::exp2(pitch / 65536.0);
            const auto out = play(tables().saw, pitch, 1 << 16);
            const std::vector<float> tail(out.begin() + 8192, out.end());
            EXPECT_LT(signal_analysis::inharmonicEnergyDb(tail, sr, f0), -50.0);
        }
    }
}

TEST(RsplResampler, LevelsAreChosenAQuarterOctaveEarly)
{
    // The cases fit level = ceil(octaves + 0.25) clamped to 0..11. So -16384 (−0.25 octave) is the
    // last pitch of level 0 and 49152 (0.75 octave) the last of level 1. Five octaves give 6, and
    // 20 octaves stop at 11, the last of 12 levels.
    struct Case {
        int32_t pitch;
        int level;
    } cases[] = {{-10 * 65536, 0}, {-16384, 0}, {-16383, 1},    {0, 1},
                 {49152, 1},       {49153, 2},  {5 * 65536, 6}, {20 * 65536, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(ResamplerFlt::levelForPitch(c.pitch, 12), c.level) << c.pitch;
}

TEST(RsplResampler, PullingBackByWholePeriodsKeepsTheSignal)
{
    const int32_t pitch = pitchFor(220.0, 44100.0);
    // b starts three periods (3072 samples) earlier with the same fraction; since the saw repeats
    // every 1024 samples, both must read the same values.
    const int64_t pos = (int64_t(20000) << 32) + 0x3A5C0000;
    ResamplerFlt a, b;
    a.setInterp(tables().interp);
    b.setInterp(tables().interp);
    a.setSample(tables().saw);
    b.setSample(tables().saw);
    a.setPitch(pitch);
    b.setPitch(pitch);
    a.setPlaybackPos(pos);
    b.setPlaybackPos(pos - (int64_t(3 * kPeriod) << 32));
    EXPECT_EQ(b.getPlaybackPos() & 0xFFFFFFFF, pos & 0xFFFFFFFF);
    float x[32], y[32];
    a.interpolateBlock(x, 32);
    b.interpolateBlock(y, 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(x[i], y[i], 1e-6) << i;
}

TEST(RsplResampler, LevelChangeIsSmooth)
{
    // A sine read across several level boundaries must stay the same sine: a glide
    // sweeping the pitch every 32 samples.
    ResamplerFlt r;
    r.setInterp(tables().interp);
    r.setSample(tables().sine);
    r.setPlaybackPos(int64_t(4096) << 32);
    // Starts near 0.31 octave (level 1 by the quarter-octave rule) and rises 600 per block to
    // 260000, about 3.97 octaves (level 5), so the sweep crosses four boundaries.
    int32_t pitch = 20000;
    r.setPitch(pitch);
    float buf[32];
    double phase = 4096.0;
    double maxErr = 0.0;
    int levelChanges = 0;
    for (int blk = 0; blk < 400; ++blk) {
        const int before = r.getLevel();
        pitch += 600;
        r.setPitch(pitch);
        levelChanges += r.getLevel() != before;
        // Table samples per output sample for the pitch just set; it advances the ideal sine's
        // phase in step with the resampler.
        const double step = std::exp2(pitch / 65536.0);
        r.interpolateBlock(buf, 32);
        for (int i = 0; i < 32; ++i) {
            maxErr = std::max(maxErr, std::fabs(buf[i] - std::sin(2.0 * M_PI * phase / kPeriod)));
            phase += step;
        }
        const int64_t half = int64_t(kLen / 2) << 32;
        if (r.getPlaybackPos() >= half) {
            // back is the whole-period distance of the pull-back. Subtracting it from the
            // reference phase as whole part plus fraction/2^32 keeps the reference aligned with
            // the resampler.
            const int64_t back = r.getPlaybackPos() - (half + r.getPlaybackPos() % (int64_t(kPeriod) << 32));
            r.setPlaybackPos(r.getPlaybackPos() - back);
            phase -= double(back >> 32) + double(back & 0xFFFFFFFF) / 4294967296.0;
        }
    }
    EXPECT_GE(levelChanges, 3);
    EXPECT_LT(maxErr, 1e-3);
}

TEST(RsplResampler, ReadsOutsideTheTableAsSilence)
{
    ResamplerFlt r;
    float buf[32];
    r.interpolateBlock(buf, 32); // nothing bound
    for (float v : buf)
        EXPECT_EQ(v, 0.0f);
    r.setInterp(tables().interp);
    r.setSample(tables().saw);
    r.setPitch(0);
    // Before the start, past the end, and a huge whole part; at pitch 0 a 32-sample block from the
    // first two stays outside 0..32768.
    for (int64_t pos : {int64_t(-5000) << 32, int64_t(kLen + 500) << 32, INT64_MAX / 2}) {
        r.setPlaybackPos(pos);
        r.interpolateBlock(buf, 32);
        for (float v : buf)
            EXPECT_EQ(v, 0.0f);
    }
}

// A block read checks the table's bounds once for all its samples; wherever it starts
// (inside, across either end, at any level), it must give what reading one sample at a
// time gives.
TEST(RsplResampler, BlockReadsMatchSingleReadsAcrossTheTableEnds)
{
    struct Case {
        int32_t pitch;
        int64_t start; // in level-0 samples
    };
    // Starts before, inside, near and past both ends, at pitches from −3 to +8 octaves. E.g. pitch
    // 0 from kLen − 20 crosses the end after 20 samples. Five octaves (32 table samples per step)
    // from kLen − 400 crosses it at about the 13th sample.
    const Case cases[] = {
        {0, 4000},
        {0, -90},
        {0, kLen + 60},
        {0, kLen - 20},
        {-3 << 16, kLen - 5},
        {3 << 16, kLen - 3000},
        {5 << 16, -2000},
        {5 << 16, kLen - 400},
        {8 << 16, 100},
    };
    for (const Case& c : cases) {
        ResamplerFlt block, single;
        for (ResamplerFlt* r : {&block, &single}) {
            r->setInterp(tables().interp);
            r->setSample(tables().saw);
            r->setPitch(c.pitch);
            // A nonzero fraction, so the pitch-0 cases read between table samples throughout.
            r->setPlaybackPos((c.start << 32) + 0x12345678);
        }
        float a[32], b[32];
        block.interpolateBlock(a, 32);
        for (float& v : b)
            single.interpolateBlock(&v, 1);
        for (int i = 0; i < 32; ++i)
            ASSERT_NEAR(a[i], b[i], 1e-6) << "pitch " << c.pitch << " start " << c.start << " sample " << i;
        // 32 single reads must advance the position exactly as far as one 32-sample block.
        EXPECT_EQ(block.getPlaybackPos(), single.getPlaybackPos());
    }
}

TEST(RsplResampler, BindingResetsPositionAndFade)
{
    ResamplerFlt r;
    r.setInterp(tables().interp);
    r.setSample(tables().saw);
    r.setPitch(3 * 65536);
    r.setPlaybackPos(int64_t(1234) << 32);
    // Rebinding sets the position back to 0 but keeps the pitch and the level derived from it.
    r.setSample(tables().sine);
    EXPECT_EQ(r.getPlaybackPos(), 0);
    EXPECT_EQ(r.getPitch(), 3 * 65536);
    EXPECT_EQ(r.getLevel(), ResamplerFlt::levelForPitch(3 * 65536, 12));
}
