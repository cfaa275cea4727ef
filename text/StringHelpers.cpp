/*
 * Provides space trimming and removal, ASCII case-insensitive search, delimiter splitting and
 * UTF-8-safe truncation, plus host-name checks built on the search.
 */
#include "StringHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

std::string trimSpaces(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    // Empty or all-space text has no first non-space character, so the result is empty.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::size_t utf8Fit(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    // Example: "abé" is 61 62 C3 A9. With maxBytes 3, the byte at index 3 is a continuation byte,
    // so end backs up to 2 and the two-byte character is dropped whole.
    std::size_t end = maxBytes;
    // Back up over the continuation bytes of a character that the cut would split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

std::string cutUtf8(const std::string& text, std::size_t maxBytes)
{
    return text.substr(0, utf8Fit(text, maxBytes));
}

std::string removeSpaces(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

bool containsNoCase(std::string haystack, std::string needle)
{
    // Both are taken as C strings: an embedded NUL ends the text.
    const char* h = haystack.c_str();
    const char* n = needle.c_str();
    const size_t hLen = std::strlen(h);
    const size_t nLen = std::strlen(n);
    // An empty needle matches anything, even an empty haystack.
    if (nLen == 0)
        return true;
    auto upper = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
    // Every start where the needle still fits is tried, so a search costs up to hLen × nLen
    // comparisons.
    for (size_t start = 0; start + nLen <= hLen; ++start) {
        size_t k = 0;
        while (k < nLen && upper(h[start + k]) == upper(n[k]))
            ++k;
        if (k == nLen)
            return true;
    }
    return false;
}

void splitString(const std::string& text, char delimiter, std::vector<std::string>& out)
{
    std::istringstream in(text);
    std::string piece;
    // Empty pieces are dropped, so "a,,b," yields a and b. Results are appended to out, which is
    // not cleared.
    while (std::getline(in, piece, delimiter)) {
        if (!piece.empty())
            out.push_back(piece);
    }
}

bool isAbleton(std::string hostName)
{
    return containsNoCase(std::move(hostName), "ableton");
}

bool isRenoise(std::string hostName)
{
    // Either of two substrings, in any letter case, counts as a match.
    return containsNoCase(hostName, "renoise") || containsNoCase(hostName, "AudioPluginServer64");
}

bool isMaschine(std::string hostName)
{
    return containsNoCase(std::move(hostName), "Maschine");
}
