/*
 * Checks a resonant voice filter by driving it with test signals and measuring its output: a
 * square wave for boundedness over extreme settings, and steady sines for gain in dB. Each test
 * builds a fresh filter over one shared resonance table, so no state carries between cases. The
 * third and fourth arguments of tick are the input sample and a further value that these gain
 * tests keep at zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VoiceFilter.h"

namespace {

// Holds 65 entries rising from 0 at index 0 to 1 at index 64: a quarter sine passed three more
// times through a sine that maps 0..1 onto 0..1, which bends the curve further toward 1.
struct ResonanceTable {
    double v[65];
    ResonanceTable()
    {
        auto s = [](double y) { return std::sin(y * 1.5707963265); };
        for (int i = 0; i < 65; ++i)
            v[i] = s(s(s(std::sin(i * M_PI / 128.0))));
    }
};
const ResonanceTable kRes;

// Steady-state gain in dB of the filter for a sine at hz.
double gainDb(double c, double r, double hz, double sr)
{
    // Runs for 2n samples, one second of input, and measures power only over the second half so
    // the filter's start-up transient is left out; at 44100 Hz, n is 22050.
    VoiceFilter f(kRes.v);
    const int n = int(sr / 2);
    double out = 0.0, in = 0.0;
    for (int i = 0; i < 2 * n; ++i) {
        const double x = std::sin(2.0 * M_PI * hz * i / sr);
        const double y = f.tick(c, r, x, 0.0, sr);
        if (i >= n) {
            out += y * y;
            in += x * x;
        }
    }
    return 10.0 * std::log10(out / in);
}

} // namespace

// Cutoff and resonance values below zero and above one are included on purpose; a square wave with
// a period of 100 samples excites the filter, and output must stay finite and below 20.
TEST(VoiceFilter, StaysFiniteOverCutoffResonanceAndRate)
{
    for (double sr : {8000.0, 22050.0, 44100.0, 96000.0, 192000.0})
        for (double c : {-1.0, 0.0, 0.01, 0.049, 0.2, 0.5, 0.7, 3.0})
            for (double r : {-0.5, 0.0, 0.5, 0.95, 1.0, 4.0})
                for (double w : {0.0, 4000.0, 16000.0}) {
                    VoiceFilter f(kRes.v);
                    double worst = 0.0;
                    for (int i = 0; i < 8000; ++i) {
                        const double x = (i % 100) < 50 ? 1.0 : -1.0;
                        const double y = f.tick(c, r, x, w, sr);
                        ASSERT_TRUE(std::isfinite(y)) << sr << " " << c << " " << r << " " << w;
                        worst = std::max(worst, std::fabs(y));
                    }
                    EXPECT_LT(worst, 20.0) << sr << " " << c << " " << r << " " << w;
                }
}

TEST(VoiceFilter, IsALowPassWithUnityGainAtLowFrequencies)
{
    for (double c : {0.05, 0.1, 0.3})
        for (double r : {0.0, 0.5, 1.0}) {
            SCOPED_TRACE(c);
            SCOPED_TRACE(r);
            // Within 0.6 dB of unity at 40 Hz, and at least 15 dB down at 16 kHz, for every cutoff
            // and resonance tried.
            EXPECT_NEAR(gainDb(c, r, 40.0, 44100.0), 0.0, 0.6);
            EXPECT_LT(gainDb(c, r, 16000.0, 44100.0), -15.0);
        }
    // A lower cutoff takes more away at the same frequency.
    EXPECT_LT(gainDb(0.05, 0.0, 2000.0, 44100.0), gainDb(0.2, 0.0, 2000.0, 44100.0) - 10.0);
}

TEST(VoiceFilter, ResonanceRaisesAPeak)
{
    // Nine frequencies, each about 1.4 times the one before, sample the response for its highest
    // gain.
    const double freqs[] = {500, 700, 1000, 1400, 2000, 2800, 4000, 5600, 8000};
    auto peak = [&](double c, double r) {
        double best = -100.0;
        for (double hz : freqs)
            best = std::max(best, gainDb(c, r, hz, 44100.0));
        return best;
    };
    EXPECT_LT(peak(0.1, 0.0), 0.5);
    EXPECT_GT(peak(0.1, 1.0), 4.0);
    EXPECT_GT(peak(0.3, 1.0), 8.0);
}

TEST(VoiceFilter, HigherRatesKeepTheResponseInHertz)
{
    for (double c : {0.1, 0.3})
        for (double r : {0.0, 0.9})
            for (double hz : {200.0, 1000.0, 2000.0, 4000.0}) {
                SCOPED_TRACE(c);
                SCOPED_TRACE(r);
                SCOPED_TRACE(hz);
                // The same cutoff and resonance arguments must give nearly the same gain at a
                // given frequency at 96 kHz as at 44.1 kHz, within 2.5 dB.
                EXPECT_NEAR(gainDb(c, r, hz, 96000.0), gainDb(c, r, hz, 44100.0), 2.5);
            }
}

TEST(VoiceFilter, ResetClearsTheState)
{
    VoiceFilter f(kRes.v);
    for (int i = 0; i < 100; ++i)
        f.tick(0.3, 0.9, 1.0, 0.0, 44100.0);
    f.reset();
    // After reset, a zero input gives exactly zero, so no energy from the 100 earlier samples
    // remains.
    EXPECT_EQ(f.tick(0.3, 0.9, 0.0, 0.0, 44100.0), 0.0);
}
