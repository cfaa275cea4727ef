// A new set-up (the host's reactivation) starts the sound afresh, whatever the voice, the
// effects and the transport following held before.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EngineRig.h"
#include "SignalAnalysis.h"
#include "EngineProbe.h"

namespace {

// Plays from `beats` on for `blocks` blocks of 256, both channels of every block in order.
std::vector<float> playFrom(EngineRig& rig, double beats, int blocks)
{
    std::vector<float> out;
    rig.hostPlaying = true;
    rig.jumpTo(beats);
    for (int b = 0; b < blocks; ++b) {
        rig.renderBlock(256);
        out.insert(out.end(), rig.left.begin(), rig.left.begin() + 256);
        out.insert(out.end(), rig.right.begin(), rig.right.begin() + 256);
    }
    return out;
}

void setUp(BrakmorSynth& s, double disto)
{
    s.setParameter(kDelay, 1.0);
    s.setParameter(kDelayFeedback, 0.8);
    s.setParameter(kLegacy, 1.0);
    s.setParameter(kDisto, disto >= 0.0 ? 1.0 : 0.0);
    s.setParameter(kDistoSelect, disto >= 0.0 ? disto : 0.0);
    s.setParameter(kDistoParam1, 0.7);
}

} // namespace

TEST(EnginePrepare, ANewSetUpPlaysAsAFreshEngineEvenAfterNonFiniteState)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // No distortion, then each unit that keeps a signal between blocks.
    for (double disto : {-1.0, 0.25, 0.5, 1.0}) {
        for (double rate : {44100.0, 96000.0}) {
            SCOPED_TRACE(testing::Message() << "distortion " << disto << " at " << rate);
            // Both engines take the settings and let their switching ramps pass, stopped.
            auto begin = [&](EngineRig& rig) {
                setUp(rig.synth, disto);
                rig.render(4096, 256);
            };
            EngineRig fresh(rate, 256);
            begin(fresh);
            fresh.synth.prepare(rate, 256);
            const std::vector<float> expected = playFrom(fresh, 32.0, 200);

            EngineRig used(rate, 256);
            begin(used);
            playFrom(used, 3.0, 200);
            BrakmorSynth& s = used.synth;
            probe(s).voiceFilter.s0 = nan;
            probe(s).voiceFilter.s1 = inf;
            probe(s).slewState = nan;
            probe(s).legacyStage.y[2] = -inf;
            probe(s).voiceEnv.ampLevel = nan;
            probe(s).oscPhase = inf;
            probe(s).frequency = nan;
            probe(s).outputGain = std::numeric_limits<float>::quiet_NaN();
            probe(s).lastOutLeft = nan;
            s.prepare(rate, 256);
            const std::vector<float> got = playFrom(used, 32.0, 200);
            EXPECT_EQ(signal_analysis::differingSamples(got, expected), 0u);
        }
    }
}

TEST(EnginePrepare, RatesNoInterfaceRunsAtAreRefused)
{
    BrakmorSynth s;
    s.prepare(48000.0, 128);
    for (double rate : {0.0, -1.0, 999.0, 1.0e6 + 1.0, 1.0e30, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        s.prepare(rate, 64);
        EXPECT_EQ(s.preparedRate(), 48000.0) << rate;
        EXPECT_EQ(s.preparedBlock(), 128) << rate;
    }
    s.prepare(1000.0, 128);
    EXPECT_EQ(s.preparedRate(), 1000.0);
}
