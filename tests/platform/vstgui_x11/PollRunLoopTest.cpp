// The window thread's loop: timers whose periods are whole 10 ms share their wake-ups, a
// timer's first tick never comes before its period, and timers come and go safely.
#include "PollRunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace VSTGUI::X11;

namespace {

struct CountingTimer : ITimerHandler {
    void onTimer() override { ++ticks; }
    int ticks = 0;
};

TEST(PollRunLoop, TimersOfWholeTenMillisecondsWakeTheLoopTogether)
{
    PollRunLoop loop;
    CountingTimer fast;
    CountingTimer slow;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(loop.registerTimer(10, &fast));
    // Started apart, as a control's timer starts well after the window's idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    ASSERT_TRUE(loop.registerTimer(20, &slow));
    int wakes = 0;
    int slowAlone = 0;
    bool firstSeen = false;
    while (slow.ticks < 15) {
        const int f = fast.ticks;
        const int s = slow.ticks;
        ASSERT_TRUE(loop.runOnce(1000));
        if (fast.ticks == f && slow.ticks == s)
            continue;
        if (!firstSeen) {
            firstSeen = true;
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
        }
        ++wakes;
        if (slow.ticks != s && fast.ticks == f)
            ++slowAlone;
    }
    // Apart, 20 ms ticks would each wake the loop on their own; a loaded machine may split one
    // now and then.
    EXPECT_LE(slowAlone, 3) << wakes << " wake-ups";
    loop.unregisterTimer(&fast);
    loop.unregisterTimer(&slow);
}

TEST(PollRunLoop, ATimerStoppedByAnotherInTheSameRoundIsNotCalled)
{
    struct Stopper : ITimerHandler {
        void onTimer() override
        {
            ++ticks;
            loop->unregisterTimer(victim);
        }
        PollRunLoop* loop = nullptr;
        ITimerHandler* victim = nullptr;
        int ticks = 0;
    };
    PollRunLoop loop;
    CountingTimer victim;
    Stopper stopper;
    stopper.loop = &loop;
    stopper.victim = &victim;
    ASSERT_TRUE(loop.registerTimer(10, &stopper));
    ASSERT_TRUE(loop.registerTimer(10, &victim));
    while (stopper.ticks == 0)
        ASSERT_TRUE(loop.runOnce(1000));
    EXPECT_EQ(victim.ticks, 0);
    EXPECT_EQ(loop.timerCount(), 1u);
    loop.unregisterTimer(&stopper);
}

// A handler that held the loop past several periods gets one late call, not a burst to
// catch up.
TEST(PollRunLoop, TicksMissedWhileTheLoopWasBusyComeAsOne)
{
    struct Slow : ITimerHandler {
        void onTimer() override
        {
            if (ticks++ == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        int ticks = 0;
    };
    PollRunLoop loop;
    Slow slow;
    ASSERT_TRUE(loop.registerTimer(100, &slow));
    while (slow.ticks == 0)
        ASSERT_TRUE(loop.runOnce(1000));
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE(loop.runOnce(0));
    EXPECT_EQ(slow.ticks, 2);
    loop.unregisterTimer(&slow);
}

} // namespace
