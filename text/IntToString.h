#pragma once
#include <cstdint>
#include <string>

// Decimal text of n: a minus sign for negatives, no grouping, no leading zeros.
std::string intToString(int32_t n);
