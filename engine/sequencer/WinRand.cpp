/*
 * One process-wide generator state and a replaceable clock, held in relaxed atomics so concurrent
 * calls never tear a value but are not ordered among themselves.
 */
#include "WinRand.h"

#include <atomic>
#include <ctime>

namespace win {
namespace {
std::atomic<uint32_t> state{1};
std::atomic<TimeSource> timeSource{nullptr};
} // namespace

void srand(uint32_t seed)
{
    state.store(seed, std::memory_order_relaxed);
}

int rand()
{
    uint32_t x = state.load(std::memory_order_relaxed) * 214013u + 2531011u;
    state.store(x, std::memory_order_relaxed);
    // Bits 16..30 of the wrapped 32-bit state; seed 1 gives 2745024, so 41.
    return static_cast<int>((x >> 16) & 0x7FFF);
}

int64_t timeSeconds()
{
    if (TimeSource source = timeSource.load(std::memory_order_relaxed))
        return source();
    return static_cast<int64_t>(std::time(nullptr));
}

void setTimeSource(TimeSource source)
{
    timeSource.store(source, std::memory_order_relaxed);
}
} // namespace win
