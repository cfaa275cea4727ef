#include "AllocationCounter.h"
#include "BrakmorSynth.h"
#include "dsp/HalfbandDesign.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<float> tone(int n, double amp = 0.6, double freq = 220, double rate = 44100)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<float>(amp * std::sin(2 * std::numbers::pi * freq * i / rate));
    return v;
}

void select(BrakmorSynth& s, DistoType t)
{
    s.setParameter(kDistoSelect, static_cast<int>(t) / 4.0);
}

// One unit by hand in chunks of 64, at four times the rate where the engine oversamples it,
// its parameters as the engine hands them over: the sound the engine's distortion must
// give sample for sample.
std::vector<float> byHand(DistoType t, double param1, double param2, std::vector<float> x, int rate = 44100)
{
    const float f1 = float(param1), f2 = float(param2);
    OverdriveUnit overdrive;
    ClipInfernoUnit clipInferno;
    HotValveUnit hotValve;
    UltracrunchUnit ultracrunch;
    BitReducerUnit bitReducer;
    overdrive.setParam1(f1);
    overdrive.setParam2(f2);
    clipInferno.prepare(rate);
    clipInferno.setParam1(f1);
    clipInferno.setParam2(f2);
    hotValve.prepare(rate);
    hotValve.setParam1(f1);
    ultracrunch.setParam1(param1);
    ultracrunch.setParam2(param2);
    bitReducer.setParam1(f1);
    bitReducer.setParam2(f2);
    double narrow[oversampling::kNarrowCoefs];
    double wide[oversampling::kWideCoefs];
    designHalfbandCoefs(narrow, 69.0, 0.01);
    designHalfbandCoefs(wide, 69.0, 0.2);
    Upsampler4x up;
    Downsampler4x down;
    up.setChannelCount(1);
    down.setChannelCount(1);
    up.setCoefs(0, narrow, wide);
    down.setCoefs(0, narrow, wide);
    float work[4 * 64];
    for (size_t i = 0; i < x.size(); i += 64) {
        float* chunk = x.data() + i;
        const int n = int(std::min<size_t>(64, x.size() - i));
        if (t == kOverdrive) {
            overdrive.process(chunk, n);
        } else if (t == kBitReducer) {
            bitReducer.process(chunk, n);
        } else {
            up.process(0, work, chunk, n);
            if (t == kClipInferno)
                clipInferno.process(work, 4 * n);
            else if (t == kHotValve)
                hotValve.process(work, 4 * n);
            else
                ultracrunch.process(work, 4 * n);
            down.process(0, chunk, work, n);
        }
    }
    return x;
}

// The engine's distortion over a tone, its parameters set as given.
std::vector<float> distorted(double select, double param1, double param2)
{
    BrakmorSynth s;
    s.prepare(44100, 256);
    s.setParameter(kDistoSelect, select);
    s.setParameter(kDistoParam1, param1);
    s.setParameter(kDistoParam2, param2);
    auto x = tone(256);
    s.processDistortion(x.data(), x.data(), 256);
    return x;
}

} // namespace

TEST(ProcessDistortion, SplitsBlocksIntoChunksOf64AndTheRest)
{
    // The Overdrive's smoothers step once per chunk, so the chunking shows in its output.
    BrakmorSynth s;
    s.prepare(44100, 512);
    select(s, kOverdrive);
    s.setParameter(kDistoParam1, 0.8);
    s.setParameter(kDistoParam2, 1.0);
    auto left = tone(150), right = std::vector<float>(150, 0.5f);
    s.processDistortion(left.data(), right.data(), 150);

    OverdriveUnit ref;
    ref.setParam1(0.8);
    ref.setParam2(1.0);
    auto x = tone(150);
    ref.process(x.data(), 64);
    ref.process(x.data() + 64, 64);
    ref.process(x.data() + 128, 22);
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(left[i], x[i]) << i;
        ASSERT_EQ(right[i], left[i]) << i; // right is a copy; its own input is not used
    }
}

TEST(ProcessDistortion, MonoLeavesTheSecondPointerAlone)
{
    BrakmorSynth s;
    s.prepare(44100, 256);
    s.setOutputChannels(1);
    select(s, kBitReducer);
    s.setParameter(kDistoParam1, 1.0);
    auto left = tone(100);
    std::vector<float> right(100, 0.25f);
    s.processDistortion(left.data(), right.data(), 100);
    for (float v : right)
        ASSERT_EQ(v, 0.25f);
}

TEST(ProcessDistortion, SelectsEachUnitAndItsParameters)
{
    struct Case {
        double select;
        DistoType type;
    };
    for (const Case c : {Case{0.0, kOverdrive}, Case{0.25, kClipInferno}, Case{0.5, kHotValve},
                         Case{0.75, kUltracrunch}, Case{1.0, kBitReducer}}) {
        EXPECT_EQ(distorted(c.select, 0.7, 0.3), byHand(c.type, 0.7, 0.3, tone(256))) << c.select;
    }
    // Ultracrunch at gain base 0.41 and threshold 0.3, the Bit Reducer holding 25 samples;
    // a value that is no number changes nothing, one below the range is its bottom.
    EXPECT_EQ(distorted(0.75, 1.0, 0.25), byHand(kUltracrunch, 1.0, 0.25, tone(256)));
    EXPECT_EQ(distorted(1.0, 1.0, 0.25), byHand(kBitReducer, 1.0, 0.25, tone(256)));
    BrakmorSynth s;
    s.prepare(44100, 256);
    s.setParameter(kDistoParam1, 1.0);
    s.setParameter(kDistoParam2, 0.25);
    s.setParameter(kDistoParam1, std::nan(""));
    select(s, kBitReducer);
    auto x = tone(256);
    s.processDistortion(x.data(), x.data(), 256);
    EXPECT_EQ(x, byHand(kBitReducer, 1.0, 0.25, tone(256)));
    EXPECT_EQ(distorted(0.75, -3.0, 0.25), byHand(kUltracrunch, 0.0, 0.25, tone(256)));
}

TEST(ProcessDistortion, HotValveIgnoresParam2)
{
    std::vector<float> out[2];
    for (int k = 0; k < 2; ++k) {
        BrakmorSynth s;
        s.prepare(48000, 256);
        select(s, kHotValve);
        s.setParameter(kDistoParam1, 0.7);
        s.setParameter(kDistoParam2, k ? 1.0 : 0.0);
        out[k] = tone(4096, 0.8, 110, 48000);
        for (int i = 0; i < 4096; i += 256)
            s.processDistortion(out[k].data() + i, out[k].data() + i, 256);
    }
    EXPECT_EQ(out[0], out[1]);
}

TEST(ProcessDistortion, OversampledUnitsRunAtFourTimesTheRateWithTheFilterDelay)
{
    // Ultracrunch below its threshold passes the signal at level 0.5; through the 4x path
    // that is the input, halved and late by the oversampler's delay (about 6 samples).
    BrakmorSynth s;
    s.prepare(44100, 256);
    select(s, kUltracrunch);
    s.setParameter(kDistoParam1, 0.0);
    s.setParameter(kDistoParam2, 1.0); // gain 1.331, threshold 0.6: 0.1 never clips
    const auto in = tone(2048, 0.1, 100);
    auto x = in;
    for (int i = 0; i < 2048; i += 256)
        s.processDistortion(x.data() + i, x.data() + i, 256);
    double err = 0;
    for (int i = 1000; i < 2048; ++i) {
        const double p = i - 5.9708; // the 4x path's low-frequency delay
        const double ref = 0.5 * 0.1 * std::sin(2 * std::numbers::pi * 100 * p / 44100);
        err = std::max(err, std::fabs(x[i] - ref));
    }
    EXPECT_LT(err, 1e-4);

    // Prepare clears the filter memories: silence in, silence out.
    s.prepare(44100, 256);
    std::vector<float> z(256, 0.0f);
    s.processDistortion(z.data(), z.data(), 256);
    for (float v : z)
        ASSERT_EQ(v, 0.0f);
}

TEST(ProcessDistortion, OverdriveSmootherGlidesAtTheSameChunkPaceAtAnyRate)
{
    // Built for 44.1 kHz and never rebuilt: the mix reaches the same value after the same
    // number of chunks at 96 kHz as at 44.1 kHz.
    std::vector<float> out[2];
    const double rates[2] = {44100, 96000};
    for (int k = 0; k < 2; ++k) {
        BrakmorSynth s;
        s.prepare(rates[k], 64);
        select(s, kOverdrive);
        s.setParameter(kDistoParam1, 1.0);
        s.setParameter(kDistoParam2, 1.0);
        out[k].assign(64 * 20, 0.5f);
        for (int i = 0; i < 64 * 20; i += 64)
            s.processDistortion(out[k].data() + i, out[k].data() + i, 64);
    }
    EXPECT_EQ(out[0], out[1]);
}

TEST(ProcessDistortion, AllocatesNothing)
{
    BrakmorSynth s;
    s.prepare(96000, 1024);
    auto x = tone(1024);
    for (double sel : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        s.setParameter(kDistoSelect, sel);
        EXPECT_NO_ALLOCATION(s.processDistortion(x.data(), x.data(), 1024));
        EXPECT_NO_ALLOCATION(s.setParameter(kDistoParam1, 0.9));
    }
}
