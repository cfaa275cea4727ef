#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

// The one bounding step for step values read from outside (states, chunks, messages,
// pattern files, the user's default pattern): what reaches the clock and the voice.
// Notes outside the keys become rests.
inline int32_t boundedNote(int64_t raw)
{
    return raw >= 0 && raw <= 60 ? static_cast<int32_t>(raw) : 0;
}

// Fine values (tune, time, pan) within 0..1; one that is not a number is the centre.
inline double boundedFine(double raw)
{
    if (std::isnan(raw))
        return 0.5;
    return std::clamp(raw, 0.0, 1.0);
}
