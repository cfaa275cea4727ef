/*
 * Formats n with std::to_chars; 12 bytes hold the 11 characters of INT32_MIN.
 */
#include "IntToString.h"

#include <charconv>

std::string intToString(int32_t n)
{
    char text[12];
    auto end = std::to_chars(text, text + sizeof text, n).ptr;
    return std::string(text, end);
}
