/*
 * Renders about two seconds of the factory pattern through a fresh engine rig per call and
 * compares runs that differ only in effect settings. In stereo and mono, the delay must leave the
 * first half beat unchanged and then add an echo. Every distortion choice must change the first
 * 0.1 s and stay finite.
 */
#include "EngineRig.h"
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Renders the factory pattern in the internal mode at 120 BPM with the given effects.
std::vector<float> renderChain(bool disto, bool delayOn, int channels, std::vector<float>* rightOut = nullptr,
                               double distoSelect = 0.5)
{
    FixedRandom fixed(1000);
    auto rig = std::make_unique<EngineRig>(44100, 512);
    rig->synth.setOutputChannels(channels);
    rig->useSync(kInternal);
    rig->setInternalTempo(120);
    rig->synth.setParameter(kDistoSelect, distoSelect);
    rig->synth.setParameter(kDistoParam1, 0.6);
    rig->synth.setParameter(kDisto, disto ? 1.0 : 0.0);
    rig->synth.setParameter(kDelay, delayOn ? 1.0 : 0.0);
    rig->synth.setParameter(kDelayTime, 0.5); // synced: half a beat, 11025 samples
    rig->synth.setParameter(kDelayFeedback, 0.5);
    rig->synth.restartTransport();
    std::vector<float> out, right;
    // 2·44100/512 truncates to 172 blocks, so 88064 samples. The left channel is returned, and the
    // right one only on request.
    for (int b = 0; b < 2 * 44100 / 512; ++b) {
        rig->renderBlock(512);
        out.insert(out.end(), rig->left.begin(), rig->left.end());
        right.insert(right.end(), rig->right.begin(), rig->right.end());
    }
    if (rightOut)
        *rightOut = right;
    return out;
}

double energy(const std::vector<float>& x, size_t from, size_t to)
{
    // Sums the squares from `from` to `to`, stopping at the vector's end.
    double e = 0;
    for (size_t i = from; i < to && i < x.size(); ++i)
        e += double(x[i]) * x[i];
    return e;
}

} // namespace

TEST(EffectsChain, DelayAddsNothingBeforeItsTimeThenEchoes)
{
    const auto dry = renderChain(true, false, 2);
    const auto wet = renderChain(true, true, 2);
    ASSERT_EQ(dry.size(), wet.size());
    ASSERT_GT(energy(dry, 0, dry.size()), 100.0); // the pattern plays
    // Before the first echo at 11025 samples, the run with the delay on must be identical bit for
    // bit.
    for (size_t i = 0; i < 11025; ++i)
        ASSERT_EQ(dry[i], wet[i]) << i;
    std::vector<float> diff(dry.size());
    for (size_t i = 0; i < dry.size(); ++i)
        diff[i] = wet[i] - dry[i];
    // The next 0.1 s (4410 samples) of the difference must carry energy: the first echo.
    EXPECT_GT(energy(diff, 11025, 11025 + 4410), 1.0);
}

TEST(EffectsChain, DistortionChangesTheSoundFromTheFirstSample)
{
    const auto clean = renderChain(false, false, 2);
    for (double select : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        std::vector<float> right;
        const auto dirty = renderChain(true, false, 2, &right, select);
        double d = 0;
        // Summed absolute difference over the first 0.1 s, computed for each of five select
        // values.
        for (size_t i = 0; i < 4410; ++i)
            d += std::fabs(dirty[i] - clean[i]);
        EXPECT_GT(d, 0.1) << select;
        for (size_t i = 0; i < dirty.size(); ++i)
            ASSERT_TRUE(std::isfinite(dirty[i])) << select;
    }
}

TEST(EffectsChain, MonoOutputEchoesAtTheSetTime)
{
    const auto mono = renderChain(true, true, 1);
    const auto monoDry = renderChain(true, false, 1);
    // The mono run must likewise match its dry render up to the first echo.
    for (size_t i = 0; i < 11025; ++i)
        ASSERT_EQ(mono[i], monoDry[i]) << i;
    double d = 0;
    for (size_t i = 11025; i < 11025 + 4410; ++i)
        d += std::fabs(mono[i] - monoDry[i]);
    EXPECT_GT(d, 1.0);
}
