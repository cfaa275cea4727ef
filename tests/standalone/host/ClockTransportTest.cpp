/*
 * Checks how ClockTransport turns MIDI clock times and transport messages into a tempo, a
 * quarter-note position and flags. Every clock is sent through onClockAt with an explicit
 * millisecond time, so no real timing is involved. Results are read through writerState, and the
 * last test reads refresh's record instead. A tempo is 60000 divided by the milliseconds that 24
 * clock intervals span.
 */
#include "ClockTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Sends clocks at the given times (milliseconds) and returns the tempo after each.
std::vector<double> clocksAt(ClockTransport& t, double startMs, double intervalMs, int count)
{
    std::vector<double> tempi;
    for (int i = 0; i < count; ++i) {
        t.onClockAt(startMs + i * intervalMs);
        tempi.push_back(t.writerState().tempo);
    }
    return tempi;
}

TEST(ClockTransport, TempoComesWithTheTwentyFifthClockFromTwentyFourIntervals)
{
    ClockTransport t;
    // 25 clocks 20 ms apart give 24 intervals spanning 480 ms, so 60000 / 480 = 125 BPM appears
    // only at the last clock, and the default 120 stands before it.
    const auto tempi = clocksAt(t, 1000.0, 20.0, 25);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(tempi[size_t(i)], 120.0) << "clock " << i + 1;
    EXPECT_DOUBLE_EQ(tempi[24], 125.0);
    // The next estimate needs 24 more intervals.
    const auto more = clocksAt(t, 1000.0 + 25 * 20.0, 25.0, 24);
    // The new run starts 20 ms after the last clock and then steps by 25 ms. Its 23rd clock
    // completes only 23 new intervals, so 125 is kept, and the 24th gives 60000 / (20 + 23 × 25) =
    // 60000 / 595.
    EXPECT_DOUBLE_EQ(more[22], 125.0);
    EXPECT_DOUBLE_EQ(more[23], 60000.0 / (20.0 + 23 * 25.0));
}

TEST(ClockTransport, OddClockTimingsGiveATempoInRangeOrNone)
{
    struct Case {
        const char* what;
        double intervalMs;
        double expected;
    };
    // Intervals of 1 ms would give 60000 / 24 = 2500 BPM, and 400 ms ones 6.25 BPM, so both
    // expectations are the clamp limits.
    const Case cases[] = {
        {"all clocks at one moment: nothing to divide by", 0.0, 120.0},
        {"far too fast", 1.0, ClockTransport::kMaxTempo},
        {"far too slow but no pause", 400.0, ClockTransport::kMinTempo},
    };
    for (const Case& c : cases) {
        ClockTransport t;
        const auto tempi = clocksAt(t, 50.0, c.intervalMs, 25);
        EXPECT_TRUE(std::isfinite(tempi.back())) << c.what;
        EXPECT_DOUBLE_EQ(tempi.back(), c.expected) << c.what;
    }
}

TEST(ClockTransport, APauseOrATransportMessageStartsTheEstimateOver)
{
    // Half a beat at 250 BPM, a three-second pause, then 125 BPM.
    ClockTransport paused;
    // These 12 clocks must be dropped. tempi[23] reads 120 and tempi[24] reads 125 only if
    // counting restarts after the pause.
    clocksAt(paused, 0.0, 10.0, 12);
    auto tempi = clocksAt(paused, 3000.0, 20.0, 25);
    EXPECT_EQ(tempi[23], 120.0);
    EXPECT_DOUBLE_EQ(tempi[24], 125.0);

    for (uint32_t message : {0xFAu, 0xFBu, 0xFCu}) {
        ClockTransport t;
        clocksAt(t, 0.0, 10.0, 12);
        t.onTransport(message);
        // Clocks resume only 10 ms after the last one, so the message, not a pause, restarts the
        // count.
        tempi = clocksAt(t, 120.0, 20.0, 25);
        EXPECT_EQ(tempi[23], 120.0) << std::hex << message;
        EXPECT_DOUBLE_EQ(tempi[24], 125.0) << std::hex << message;
    }
}

TEST(ClockTransport, StartContinueStopAndClockMoveThePositionAndFlags)
{
    ClockTransport t;
    const int32_t base = ClockTransport::kStartFlags;
    EXPECT_EQ(t.writerState().flags, 0x2E00);
    clocksAt(t, 0.0, 20.0, 30);
    // Clocks move the position by 1/24 quarter note each even before any Start, so 30 clocks give
    // 1.25.
    EXPECT_DOUBLE_EQ(t.writerState().ppqPos, 30.0 / 24.0);

    t.onTransport(0xFA);
    EXPECT_EQ(t.writerState().ppqPos, 0.0);
    EXPECT_EQ(t.writerState().flags, base | kVstTransportPlaying | kVstTransportChanged);
    t.onClockAt(700.0);
    EXPECT_EQ(t.writerState().flags, base | kVstTransportPlaying);
    EXPECT_DOUBLE_EQ(t.writerState().ppqPos, 1.0 / 24.0);

    t.onTransport(0xFC);
    EXPECT_EQ(t.writerState().flags, base | kVstTransportChanged);
    t.onTransport(0xFB);
    EXPECT_EQ(t.writerState().flags, base | kVstTransportPlaying | kVstTransportChanged);
    EXPECT_DOUBLE_EQ(t.writerState().ppqPos, 1.0 / 24.0);

    for (uint32_t ignored : {0xF2u, 0xFEu, 0xFFu})
        t.onTransport(ignored);
    EXPECT_EQ(t.writerState().flags, base | kVstTransportPlaying | kVstTransportChanged);
}

TEST(ClockTransport, TheReadersRecordCarriesTheNewestStateAndTheRate)
{
    ClockTransport t;
    t.setSampleRate(48000);
    const VstTimeInfo& before = t.refresh();
    EXPECT_EQ(before.tempo, 120.0);
    EXPECT_EQ(before.sampleRate, 48000.0);
    EXPECT_EQ(before.timeSigNumerator, 4);
    EXPECT_EQ(before.timeSigDenominator, 4);
    EXPECT_EQ(before.samplePos, 0.0);

    t.onTransport(0xFA);
    clocksAt(t, 0.0, 20.0, 25);
    const VstTimeInfo& after = t.refresh();
    EXPECT_DOUBLE_EQ(after.tempo, 125.0);
    EXPECT_DOUBLE_EQ(after.ppqPos, 25.0 / 24.0);
    EXPECT_EQ(after.flags, ClockTransport::kStartFlags | kVstTransportPlaying);
}

} // namespace
