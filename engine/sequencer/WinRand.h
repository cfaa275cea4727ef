#pragma once
#include <cstdint>

// The Windows C runtime's rand: a 15-bit generator with its exact sequence, so that
// randomised patterns come out as they did there. Process-wide like the original.
// The clock that seeds it can be replaced, so that tests are repeatable.
namespace win {
constexpr int kRandMax = 32767;
void srand(uint32_t seed);
int rand();

using TimeSource = int64_t (*)();
// Seconds since the epoch, from the installed source (the system clock by default).
int64_t timeSeconds();
// nullptr restores the system clock.
void setTimeSource(TimeSource source);
} // namespace win
