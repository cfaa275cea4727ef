#pragma once
// What both fronts tell hosts about the product: its name, vendor and version, and the
// VST 2 unique ID.
#include <cstdint>

namespace BrakmorIdentity {

// A four-character code: the first character is the highest byte.
constexpr uint32_t fourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

inline constexpr uint32_t kVst2UniqueId = fourCC("bkm3");

inline constexpr const char* kVendor = "Veldrinax";
inline constexpr const char* kVendorUrl = "https://www.veldrinax.com";
inline constexpr const char* kVendorEmail = "mailto:info@veldrinax.com";
inline constexpr const char* kProcessorName = "Brakmor";
inline constexpr const char* kVersion = "1.3.0.1";

} // namespace BrakmorIdentity
