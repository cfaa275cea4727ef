/*
 * Stress-tests the whole engine. One test drives fourteen rigs through random parameter values,
 * sync modes, jumps, tempi, play toggles and block lengths. It requires every sample to be finite
 * and below 16 in magnitude, and no allocation while rendering. The other test writes NaN and
 * ±infinity to every parameter and requires each stored value to stay unchanged and the output
 * finite. The random engine has a fixed seed, so a failure repeats.
 */
#include "AllocationCounter.h"
#include "EngineRig.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

// Draws a parameter value: 60% fall in 0..1, 20% in -3..3, 5% each are exactly 0 or 1, 5% NaN,
// 2.5% +infinity and 2.5% -1e30. The bands reuse pick itself, so pick 0.87 gives 1.0.
double wildValue(std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double pick = u(rng);
    if (pick < 0.6)
        return u(rng);
    if (pick < 0.8)
        return u(rng) * 6.0 - 3.0;
    if (pick < 0.9)
        return pick < 0.85 ? 0.0 : 1.0;
    if (pick < 0.95)
        return std::numeric_limits<double>::quiet_NaN();
    return pick < 0.975 ? std::numeric_limits<double>::infinity() : -1e30;
}

// The voice reads these stored values directly at every sample; values outside 0..1 are
// not part of this run.
bool voiceReadsRaw(uint32_t id)
{
    return id == kVolume || id == kTuning || id == kCutOff || id == kResonance || id == kAccent;
}

} // namespace

// Random parameters (also outside 0..1 and NaN), sync modes, patterns, transport jumps,
// tempi, rates from 8 kHz to 192 kHz and blocks of 1 to 4096 samples: the output stays
// finite and bounded, and rendering never allocates.
TEST(EngineFuzz, WholeEngineStaysFiniteAndAllocationFree)
{
    const double rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
    std::mt19937 rng(20261214);
    FixedRandom fixed(1000);
    for (int run = 0; run < 14; ++run) {
        // Runs cycle through the eleven rates, so fourteen runs cover every rate and repeat the
        // first three.
        const double rate = rates[run % std::size(rates)];
        const int maxBlock = std::uniform_int_distribution<int>(1, 4096)(rng);
        auto rig = std::make_unique<EngineRig>(rate, maxBlock);
        rig->countAllocations = true;
        rig->synth.setParameter(kDelay, 1.0);
        rig->synth.setParameter(kDisto, 1.0);
        rig->useSync(static_cast<SyncType>(run % 4));
        rig->synth.restartTransport();
        rig->hostPlaying = true;

        int64_t rendered = 0;
        // Renders 1.5 seconds of audio per run at that run's rate.
        const int64_t budget = static_cast<int64_t>(rate * 1.5);
        while (rendered < budget) {
            std::uniform_real_distribution<double> u(0.0, 1.0);
            const double event = u(rng);
            if (event < 0.5) {
                // Ids reach kNumParams + 2, three past the last valid one, so unknown ids are
                // written too.
                const uint32_t id = std::uniform_int_distribution<uint32_t>(0, kNumParams + 2)(rng);
                rig->synth.setParameter(id, voiceReadsRaw(id) ? u(rng) : wildValue(rng));
            } else if (event < 0.55) {
                rig->synth.setParameter(kSyncType, u(rng));
            } else if (event < 0.6) {
                // Jumps land between -4 and 60 beats, negative positions included.
                rig->jumpTo(u(rng) * 64.0 - 4.0);
            } else if (event < 0.65) {
                const double tempi[] = {20,  60,   120, 133.3, 300,
                                        999, 1e-3, 0,   -5,    std::numeric_limits<double>::quiet_NaN()};
                // The tempo list includes zero, a negative value and NaN.
                rig->tempo = tempi[std::uniform_int_distribution<int>(0, 9)(rng)];
            } else if (event < 0.68) {
                rig->hostPlaying = !rig->hostPlaying;
            } else if (event < 0.7) {
                rig->synth.setParameter(kDistoSelect, u(rng));
                rig->synth.setParameter(kDisto, u(rng));
                rig->synth.setParameter(kDelay, u(rng));
            }
            const int n = std::uniform_int_distribution<int>(1, maxBlock)(rng);
            rig->renderBlock(n);
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(std::isfinite(rig->left[i]) && std::fabs(rig->left[i]) < 16.0f)
                    << "run " << run << " rate " << rate << " sample " << rendered + i << " " << rig->left[i];
                ASSERT_TRUE(std::isfinite(rig->right[i]) && std::fabs(rig->right[i]) < 16.0f)
                    << "run " << run << " rate " << rate << " sample " << rendered + i << " " << rig->right[i];
            }
            rendered += n;
        }
        // Allocations are counted over the whole run and checked once at its end.
        EXPECT_EQ(rig->allocations, 0) << "run " << run << " rate " << rate;
    }
}

// A value that is not a number changes no parameter: the voice turns several of them into
// table indices.
TEST(EngineFuzz, NonFiniteValuesChangeNothing)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    EngineRig rig(44100.0, 256);
    rig.useSync(kInternal);
    rig.synth.restartTransport();
    // Each id is read before and after three non-finite writes.
    for (uint32_t id = 0; id < kNumParams; ++id) {
        const float before = rig.synth.getParameter(id);
        for (double v : bad)
            rig.synth.setParameter(id, v);
        EXPECT_EQ(rig.synth.getParameter(id), before) << id;
    }
    for (int b = 0; b < 20; ++b) {
        rig.renderBlock(256);
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(std::isfinite(rig.left[i])) << b << " " << i;
    }
}
