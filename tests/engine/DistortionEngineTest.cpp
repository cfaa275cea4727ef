#include "AllocationCounter.h"
#include "BrakmorSynth.h"
#include "EngineProbe.h"
#include <gtest/gtest.h>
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
    EXPECT_EQ(probe(s).lastDistortedSample, left[149]);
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
        BrakmorSynth s;
        s.setParameter(kDistoSelect, c.select);
        EXPECT_EQ(probe(s).distoType, c.type) << c.select;
    }
    BrakmorSynth s;
    s.setParameter(kDistoParam1, 1.0);
    s.setParameter(kDistoParam2, 0.25);
    EXPECT_FLOAT_EQ(probe(s).ultracrunch.gainBase(), 0.41f);
    EXPECT_FLOAT_EQ(probe(s).ultracrunch.threshold(), 0.3f);
    EXPECT_EQ(probe(s).bitReducer.holdLength(), 25);
    s.setParameter(kDistoParam1, std::nan("")); // not a value: nothing changes
    EXPECT_EQ(probe(s).bitReducer.holdLength(), 25);
    s.setParameter(kDistoParam1, -3.0);
    EXPECT_FLOAT_EQ(probe(s).ultracrunch.gainBase(), 0.11f);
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
