#pragma once
// How long a stress test runs: its own short default in CI, or BRAKMOR_STRESS_SECONDS for a
// long run by hand.
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace brakmor::test {

inline std::chrono::milliseconds stressTime(std::chrono::milliseconds byDefault)
{
    if (const char* s = std::getenv("BRAKMOR_STRESS_SECONDS"))
        if (const double seconds = std::atof(s); seconds > 0.0)
            return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0));
    return byDefault;
}

} // namespace brakmor::test
