#pragma once
// The fake clock behind headless timers. Nothing runs by itself: tests advance the clock and
// every timer due on the way fires, in time order, on the calling thread.
#include <cstddef>
#include <cstdint>

namespace VSTGUI {

class HeadlessClock {
public:
    static uint64_t now();
    // Fires, in order of their times, every timer tick due up to now + milliseconds.
    static void advance(uint64_t milliseconds);
    static size_t runningTimers();
};

} // namespace VSTGUI
