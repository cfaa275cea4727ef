#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Numbers in pattern files are written and read the same way whatever the process
// locale is: '.' as the decimal point, no grouping.

// As printf("%.*f"): fixed notation with the given number of decimals.
std::string formatFixed(double v, int decimals = 6);

// As atof: leading white space, an optional sign, then the longest number; 0 when
// there is none.
double parseLeadingDouble(std::string_view text);

// As atoi, but an out-of-range number saturates instead of being undefined.
int64_t parseLeadingInteger(std::string_view text);

// Saturates a wide integer to int32.
int32_t saturateToInt32(int64_t v);
