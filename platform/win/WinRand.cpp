/*
 * Process-wide linear congruential generator: each rand advances one shared 32-bit state and
 * returns its bits 16 to 30, so results run 0 to 32767.
 */
#include "WinRand.h"

#include <atomic>

namespace win {
namespace {
std::atomic<uint32_t> state{1};
}

void srand(uint32_t seed)
{
    state.store(seed, std::memory_order_relaxed);
}

int rand()
{
    uint32_t x = state.load(std::memory_order_relaxed) * 214013u + 2531011u;
    state.store(x, std::memory_order_relaxed);
    return static_cast<int>((x >> 16) & 0x7FFF);
}
} // namespace win
