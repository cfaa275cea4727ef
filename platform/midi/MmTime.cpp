#include "MmTime.h"

#include <chrono>

namespace midi {
// Returns milliseconds of the steady clock, cut to 32 bits so the count wraps.
uint32_t timeGetTime()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
} // namespace midi
