#pragma once
// UTF-8 <-> UTF-16 for the 16-bit strings of the VST3 interface.
#include "FTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Steinberg::StringConvert {

// Malformed input becomes U+FFFD; nothing is read past the given view.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);
// Reads up to the terminator or maxChars units, whichever comes first; null gives "".
std::string toUtf8(const char16* str, size_t maxChars);

// Length up to the terminator, at most maxChars.
size_t length(const char16* str, size_t maxChars);

// Copies into a fixed buffer of dstChars units, cut at a whole character and always terminated.
void copyTo(std::u16string_view src, char16* dst, size_t dstChars);
void copyTo(std::string_view utf8, char16* dst, size_t dstChars);
// 8-bit copy into a fixed buffer, cut and always terminated (factory records).
void copyTo(std::string_view src, char8* dst, size_t dstChars);

} // namespace Steinberg::StringConvert
