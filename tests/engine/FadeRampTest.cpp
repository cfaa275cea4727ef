/*
 * Checks that the ramp length in samples follows the sample rate, and that a started ramp blends
 * from a frozen stereo pair into the live signal without jumps, for both curve shapes, then leaves
 * samples untouched once it is idle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FadeRamp.h"

TEST(FadeRamp, SizeFollowsRateAndLength)
{
    struct Case {
        double sr;
        int32_t size;
    } cases[] = {{44100.0, 441}, {48000.0, 480}, {96000.0, 960}, {8000.0, 80}, {11025.0, 110}};
    for (const auto& c : cases) {
        FadeRamp r;
        r.setSampleRate(c.sr);
        EXPECT_EQ(r.size, c.size) << c.sr;
        EXPECT_FALSE(r.isRunning());
    }
}

TEST(FadeRamp, CrossfadesFromTheFrozenValueToTheLiveSignal)
{
    for (int32_t curve : {0, 1}) {
        SCOPED_TRACE(curve);
        FadeRamp r(44100.0, 10.0, curve);
        r.start(0.8f, -0.4f);
        r.position = 0;
        float l = 0.2f, rt = 0.2f;
        r.apply(l, rt);
        EXPECT_FLOAT_EQ(l, 0.8f); // all frozen at the first sample
        EXPECT_FLOAT_EQ(rt, -0.4f);
        int applied = 1;
        float lastL = l;
        double biggestJump = 0.0;
        while (r.isRunning()) {
            float a = 0.2f, b = 0.2f;
            r.apply(a, b);
            biggestJump = std::max(biggestJump, double(std::fabs(a - lastL)));
            lastL = a;
            ++applied;
            // With the square-root curve, 110 of 441 samples is a quarter of the way, and the
            // square root of a quarter gives the live signal a weight of 0.5.
            if (applied == 110 && curve == 1) { // square-root rise: half way at a quarter
                EXPECT_NEAR(a, 0.5 * 0.2 + 0.5 * 0.8 * (1.0 - 110.0 / 441.0), 0.01);
            }
            if (applied == 220 && curve == 0) {
                EXPECT_NEAR(a, 0.5 * 0.2 + 0.5 * 0.8 * (1.0 - 220.0 / 441.0), 0.01);
            }
        }
        // The first apply plus 439 more while running: the ramp stops one short of its 441-sample
        // size.
        EXPECT_EQ(applied, 440);
        EXPECT_NEAR(lastL, 0.2f, 0.01f);
        EXPECT_LT(biggestJump, 0.05);
        float a = 0.3f, b = 0.3f;
        r.apply(a, b); // idle: untouched
        EXPECT_EQ(a, 0.3f);
    }
}
