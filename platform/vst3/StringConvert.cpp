/*
 * Converts text between UTF-8 and UTF-16 by decoding one code point at a time and encoding it
 * again, putting U+FFFD in place of malformed input. The copyTo functions write into fixed,
 * terminated buffers. The 16-bit forms cut before a high surrogate so that a pair is never split.
 */
#include "StringConvert.h"

#include <algorithm>

namespace Steinberg::StringConvert {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t cp)
{
    // For example, U+1F600 minus 0x10000 is 0xF600. Its top ten bits, 0x3D, give 0xD83D, and its
    // low ten bits, 0x200, give 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16>(cp));
    }
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at pos; advances pos by at least one byte.
char32_t decodeUtf8(std::string_view s, size_t& pos)
{
    const auto lead = static_cast<unsigned char>(s[pos++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // Each lead pattern sets how many continuation bytes follow, the bits the lead itself carries
    // and the smallest value that length may encode.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 or above consumes one byte
        // and gives U+FFFD.
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i) {
        if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it becomes
    // U+FFFD. Values above 0x10FFFF and surrogate values are rejected too.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

} // namespace

std::u16string toUtf16(std::string_view utf8)
{
    std::u16string out;
    // A UTF-16 string never has more units than its UTF-8 form has bytes: 1, 2 or 3 bytes give 1
    // unit and 4 bytes give 2, so this reserve is enough.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size())
        appendUtf16(out, decodeUtf8(utf8, pos));
    return out;
}

std::string toUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i skips
            // the low surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A high surrogate without a following low surrogate, or a low surrogate on its own,
            // becomes U+FFFD.
            cp = kReplacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::string toUtf8(const char16* str, size_t maxChars)
{
    if (!str)
        return {};
    return toUtf8(std::u16string_view(str, length(str, maxChars)));
}

size_t length(const char16* str, size_t maxChars)
{
    if (!str)
        return 0;
    size_t n = 0;
    while (n < maxChars && str[n] != 0)
        ++n;
    return n;
}

void copyTo(std::u16string_view src, char16* dst, size_t dstChars)
{
    if (!dst || dstChars == 0)
        return;
    // With dstChars 4 and a source of "ab" plus one surrogate pair, n is 3 and src[2] is the high
    // surrogate, so n drops to 2 and the buffer holds "ab".
    size_t n = std::min(src.size(), dstChars - 1);
    // Never leave half a surrogate pair at the cut.
    if (n > 0 && n < src.size() && src[n - 1] >= 0xD800 && src[n - 1] <= 0xDBFF)
        --n;
    src.copy(dst, n);
    dst[n] = 0;
}

void copyTo(std::string_view utf8, char16* dst, size_t dstChars)
{
    copyTo(std::u16string_view(toUtf16(utf8)), dst, dstChars);
}

void copyTo(std::string_view src, char8* dst, size_t dstChars)
{
    if (!dst || dstChars == 0)
        return;
    // The cut is by bytes, at dstChars - 1, so the terminator always fits.
    const size_t n = std::min(src.size(), dstChars - 1);
    src.copy(dst, n);
    dst[n] = 0;
}

} // namespace Steinberg::StringConvert
