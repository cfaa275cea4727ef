#pragma once
#include <cstdint>

// The Windows C runtime's rand: a 15-bit generator with its exact sequence, so that
// randomised patterns come out as they did there. Process-wide like the original.
namespace win {
constexpr int kRandMax = 32767;
void srand(uint32_t seed);
int rand();
} // namespace win
