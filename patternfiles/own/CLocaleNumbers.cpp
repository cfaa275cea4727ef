/*
 * Locale-free formatting and parsing built on std::to_chars and std::from_chars, which never
 * consult the locale. The parsers handle leading white space and the sign themselves, then read as
 * much of a number as they can.
 */
#include "CLocaleNumbers.h"

#include <charconv>
#include <limits>

namespace {

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skipSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    return text.substr(i);
}

} // namespace

std::string formatFixed(double v, int decimals)
{
    char buffer[400];
    // When the text does not fit the buffer, to_chars fails and the result is an empty string.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

double parseLeadingDouble(std::string_view text)
{
    text = skipSpace(text);
    bool negative = false;
    // The sign is taken here because from_chars rejects a leading '+'.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    double v = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    // Example: "1e999" gives infinity and "-1e999" minus infinity. "1e-999", whose exponent starts
    // with '-', gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves v untouched here; atof gives +-HUGE_VAL or a tiny value.
        const bool tiny = text.find_first_of("eE") != std::string_view::npos &&
                          text.substr(text.find_first_of("eE") + 1).starts_with('-');
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -v : v;
}

int64_t parseLeadingInteger(std::string_view text)
{
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Accumulate as a negative number so the most negative value is reachable.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t v = 0;
    bool saturated = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        const int digit = c - '0';
        // Checks that v * 10 - digit stays at or above the int64 minimum before doing it. Once
        // saturated, later digits leave v alone.
        if (v < (kMin + digit) / 10)
            saturated = true;
        else
            v = v * 10 - digit;
    }
    if (saturated)
        return negative ? kMin : std::numeric_limits<int64_t>::max();
    // Example: "9223372036854775808" accumulates to exactly the minimum, which has no positive
    // counterpart, so it becomes the maximum. With '-' in front, it is returned as is.
    if (!negative)
        return v == kMin ? std::numeric_limits<int64_t>::max() : -v;
    return v;
}

int32_t saturateToInt32(int64_t v)
{
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}
