/*
 * Tests the bass voice's building blocks on their own: the soft clipper's shape, the accent and
 * voice envelopes, the glide factor, the legacy DC stage and the float smoother. Each block is
 * driven directly. Its tick gets a rate factor c of 44100 over the sample rate where a time must
 * hold in seconds, or c of 1 where a single per-sample step is checked. Expected values are
 * written as the blocks' float constants widened to double, so exact equality can hold.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BassVoice.h"

using namespace bass_voice;

TEST(BassVoiceBlocks, SoftClipIsOddNearLinearAndBounded)
{
    EXPECT_EQ(softClip(0.0), 0.0);
    // The small-signal gain at 0.01 must match the expected ratio within 1%.
    EXPECT_NEAR(softClip(0.01) / 0.01, 2.39304178773957 / 2.39707251423435, 0.01);
    // Across ±50 in steps of 0.01, the output must be exactly odd, stay below 1.01 in magnitude
    // and never take the opposite sign of the input.
    for (double x = -50.0; x <= 50.0; x += 0.01) {
        const double y = softClip(x);
        ASSERT_DOUBLE_EQ(y, -softClip(-x)) << x;
        ASSERT_LT(std::fabs(y), 1.01) << x;
        ASSERT_GE(y * x, 0.0) << x;
    }
    double prev = 0.0;
    for (double x = 0.0; x <= 2.0; x += 0.001) { // rises steadily through the working range
        // The 1e-12 slack lets rounding pass while any real drop fails.
        ASSERT_GT(softClip(x) + 1e-12, prev) << x;
        prev = softClip(x);
    }
    EXPECT_GT(softClip(2.0), 0.95);
}

TEST(BassVoiceBlocks, EnvelopeTimesAreTheSameInSecondsAtEveryRate)
{
    // The accent peak, accent sweep and amplifier release take the same time at 44.1 and
    // 96 kHz; only the decay envelope counts samples.
    auto secondsUntil = [](double sr, auto&& done, auto&& step) {
        // c scales every per-sample step, so a block tuned at 44.1 kHz covers the same time at any
        // rate. At 96 kHz c is about 0.459.
        const double c = 44100.0 / sr;
        long n = 0;
        // The ten-million cap ends the loop if the condition is never met, so the test fails
        // instead of hanging.
        while (!done() && n < 10'000'000) {
            step(c);
            ++n;
        }
        return double(n) / sr;
    };
    for (double sr : {44100.0, 96000.0}) {
        SCOPED_TRACE(sr);
        AccentEnvelopes a;
        a.trigger();
        // From a fresh trigger the peak starts at 2 and falls by a fixed step times c per tick. It
        // reaches zero after 2 divided by that step, about 4500 ticks or 0.1 s.
        EXPECT_NEAR(secondsUntil(
                        sr, [&] { return a.peak <= 0.0; }, [&](double c) { a.tick(c); }),
                    2.0 / 0.0004444444494 / 44100.0, 1e-4);

        VoiceEnvelopes e;
        e.ampLevel = 1.0;
        // The amplifier falls geometrically, so halving takes log 0.5 over log of one minus the
        // step, about 173 ticks or 3.9 ms.
        EXPECT_NEAR(secondsUntil(
                        sr, [&] { return e.ampLevel < 0.5; }, [&](double c) { e.tick(false, true, 0.5f, c); }),
                    std::log(0.5) / std::log(1.0 - 0.00400000019) / 44100.0, 2e-4);
    }
}

TEST(BassVoiceBlocks, AccentRetriggersFromTheSweep)
{
    AccentEnvelopes a;
    // A sweep above 2 is cut to 2 on trigger, and the peak is set 2 above it.
    a.sweep = 3.5;
    a.trigger();
    EXPECT_DOUBLE_EQ(a.sweep, 2.0);
    EXPECT_DOUBLE_EQ(a.peak, 4.0);
    EXPECT_DOUBLE_EQ(a.boost, double(0.6000000238f));
    // Accents in quick succession build the sweep up; the level follows the boost at once.
    auto sweepAfter = [](int accents) {
        AccentEnvelopes b;
        for (int k = 0; k < accents; ++k) {
            b.trigger();
            for (int i = 0; i < 1000; ++i)
                b.tick(1.0);
        }
        return b.sweep;
    };
    // Eight accents 1000 ticks apart must leave more than twice the sweep of a single accent.
    EXPECT_GT(sweepAfter(8), 2.0 * sweepAfter(1));
    AccentEnvelopes c;
    c.trigger();
    for (int i = 0; i < 100; ++i)
        c.tick(1.0);
    EXPECT_GT(c.level, 0.5);
}

TEST(BassVoiceBlocks, VoiceEnvelopesAttackReleaseAndDecay)
{
    VoiceEnvelopes e;
    // Eight open ticks at c of 1 bring the amplifier within 1e-4 of fully open.
    for (int i = 0; i < 8; ++i)
        e.tick(false, false, 0.5f, 1.0);
    EXPECT_GT(e.ampLevel, 0.9999);
    // The gate closing on a sample whose amplifier was still opening repeats that step.
    const double before = e.ampLevel;
    e.gateCloseStep();
    EXPECT_DOUBLE_EQ(e.ampLevel, before + (1.0 - before) * double(0.8999999762f));

    VoiceEnvelopes grow, shrink;
    grow.decayEnv = shrink.decayEnv = 1.0;
    // Each tick multiplies the decay envelope by Decay times a small step plus a base just below
    // 1. Decay 1 gives a factor barely above 1, and Decay 0 gives the base alone.
    grow.tick(false, false, 1.0f, 1.0);
    shrink.tick(false, false, 0.0f, 1.0);
    EXPECT_DOUBLE_EQ(grow.decayEnv, double(0.0005000000237f) + double(0.9994999766f));
    EXPECT_NEAR(grow.decayEnv, 1.0, 1e-7); // Decay at its top barely moves the envelope
    EXPECT_DOUBLE_EQ(shrink.decayEnv, double(0.9994999766f));

    VoiceEnvelopes floor;
    // A million ticks with the first argument true settle the envelopes at their floors: level 0.5
    // and filter envelope near -1.75.
    for (int i = 0; i < 1'000'000; ++i)
        floor.tick(true, false, 0.5f, 1.0);
    EXPECT_DOUBLE_EQ(floor.levelEnv, 0.5);
    EXPECT_NEAR(floor.filterEnv, -1.75, 1e-3);
    // Retrigger restores filter 0, level 1 and decay 4, the values the model's play also sets.
    floor.retrigger();
    EXPECT_EQ(floor.filterEnv, 0.0);
    EXPECT_EQ(floor.levelEnv, 1.0);
    EXPECT_EQ(floor.decayEnv, 4.0);
}

TEST(BassVoiceBlocks, GlideReachesItsTargetAfterItsLength)
{
    struct Case {
        double from, to, tuning;
        int32_t samples;
    } cases[] = {{130.813, 261.626, 0.5, 5512},
                 {3951.066, 130.813, 0.0, 5512},
                 {440.0, 466.164, 1.0, 1000},
                 {440.0, 440.0, 0.5, 10},
                 {200.0, 300.0, 0.5, 0}};
    // Multiplying the start frequency by the factor once per sample must land on the target within
    // 1e-6, for rising, falling and equal pitches alike. A zero length is applied as a single
    // step.
    for (const auto& c : cases) {
        double h = c.from;
        const double g = glideFactor(c.from, c.to, c.tuning, c.samples);
        for (int i = 0; i < std::max(c.samples, 1); ++i)
            h *= g;
        EXPECT_NEAR(h / c.to, 1.0, 1e-6) << c.from << " -> " << c.to;
    }
}

TEST(BassVoiceBlocks, LegacyStageRemovesDcAndClamps)
{
    LegacyStage s;
    double y = 0.0;
    // A constant 0.8 fed 20000 times must come out as zero, so the stage removes DC.
    for (int i = 0; i < 20000; ++i)
        y = s.process(0.8, 0.006802699994);
    EXPECT_NEAR(y, 0.0, 1e-6);
    s.reset();
    // After reset, a step far above 1 is clamped to ±1 on the very first sample.
    EXPECT_DOUBLE_EQ(s.process(5.0, 0.006802699994), 1.0);
    s.reset();
    EXPECT_DOUBLE_EQ(s.process(-5.0, 0.006802699994), -1.0);
}

TEST(BassVoiceBlocks, SmootherFollowsItsTimeConstant)
{
    FloatSmoother s;
    // A 10 ms time at 44.1 kHz spans exactly the 441 samples run below.
    s.setTime(0.01, 44100.0);
    float y = 0.0f;
    for (int i = 0; i < 441; ++i)
        y = s.step(1.0f);
    EXPECT_NEAR(y, 1.0 - std::exp(-2.0 * M_PI), 1e-3); // one time constant: 1 - e^-2pi
}
