/*
 * Each speaker is one bit, and an arrangement is the OR of its speakers' bits. The channel count
 * is the number of set bits: k51 sets six bits and gives 6, kMono sets only bit 19 and gives 1,
 * and kEmpty gives 0.
 */
#pragma once
#include "FTypes.h"

#include <bit>

namespace Steinberg::Vst {

inline constexpr Speaker kSpeakerL = 1 << 0;
inline constexpr Speaker kSpeakerR = 1 << 1;
inline constexpr Speaker kSpeakerC = 1 << 2;
inline constexpr Speaker kSpeakerLfe = 1 << 3;
inline constexpr Speaker kSpeakerLs = 1 << 4;
inline constexpr Speaker kSpeakerRs = 1 << 5;
inline constexpr Speaker kSpeakerM = 1 << 19;

namespace SpeakerArr {
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = kSpeakerM;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
inline constexpr SpeakerArrangement k51 = kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLfe | kSpeakerLs | kSpeakerRs;

inline int32 getChannelCount(SpeakerArrangement arr)
{
    return std::popcount(arr);
}
} // namespace SpeakerArr

} // namespace Steinberg::Vst
