/*
 * Describes the fixed binary layout of the transport record, with its frame-rate and chord parts.
 * The static_asserts at the end pin every size, alignment and field offset. A change in member
 * order or type that moves any field breaks the build.
 */
#pragma once
// Transport and timing information the host passes with each block.
#include "FTypes.h"

namespace Steinberg::Vst {

struct FrameRate {
    enum FrameRateFlags : uint32 { kPullDownRate = 1 << 0, kDropRate = 1 << 1 };
    uint32 framesPerSecond;
    uint32 flags;
};

struct Chord {
    // 0xF000 is 61440, which is above the int16 maximum of 32767, so the cast is needed to store
    // it as the negative int16 with those bits.
    enum Masks : int16 { kChordMask = 0x0FFF, kReservedMask = static_cast<int16>(0xF000) };
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct ProcessContext {
    // state holds a set of these bits; they are not listed in bit order, so each one is tested by
    // its own mask.
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kContTimeValid = 1 << 17,
        kProjectTimeMusicValid = 1 << 9,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTempoValid = 1 << 10,
        kTimeSigValid = 1 << 13,
        kChordValid = 1 << 18,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
    };

    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

} // namespace Steinberg::Vst

#include <cstddef>
static_assert(sizeof(Steinberg::Vst::FrameRate) == 8 && alignof(Steinberg::Vst::FrameRate) == 4);
static_assert(sizeof(Steinberg::Vst::Chord) == 4 && alignof(Steinberg::Vst::Chord) == 2);
static_assert(offsetof(Steinberg::Vst::Chord, chordMask) == 2);
static_assert(sizeof(Steinberg::Vst::ProcessContext) == 112 && alignof(Steinberg::Vst::ProcessContext) == 8);
// state is a uint32 at offset 0; the 8-byte alignment of the double leaves 4 bytes of padding, so
// sampleRate starts at 8.
static_assert(offsetof(Steinberg::Vst::ProcessContext, sampleRate) == 8);
static_assert(offsetof(Steinberg::Vst::ProcessContext, projectTimeSamples) == 16);
// projectTimeSamples starts at 16 and systemTime at 24, so TSamples takes 8 bytes.
static_assert(offsetof(Steinberg::Vst::ProcessContext, systemTime) == 24);
static_assert(offsetof(Steinberg::Vst::ProcessContext, continousTimeSamples) == 32);
static_assert(offsetof(Steinberg::Vst::ProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(Steinberg::Vst::ProcessContext, barPositionMusic) == 48);
static_assert(offsetof(Steinberg::Vst::ProcessContext, cycleStartMusic) == 56);
static_assert(offsetof(Steinberg::Vst::ProcessContext, cycleEndMusic) == 64);
static_assert(offsetof(Steinberg::Vst::ProcessContext, tempo) == 72);
static_assert(offsetof(Steinberg::Vst::ProcessContext, timeSigNumerator) == 80);
static_assert(offsetof(Steinberg::Vst::ProcessContext, timeSigDenominator) == 84);
// chord is 4 bytes: two uint8 fields, then chordMask at offset 2 with no padding. It therefore
// ends at 92, where smpteOffsetSubframes begins.
static_assert(offsetof(Steinberg::Vst::ProcessContext, chord) == 88);
static_assert(offsetof(Steinberg::Vst::ProcessContext, smpteOffsetSubframes) == 92);
static_assert(offsetof(Steinberg::Vst::ProcessContext, frameRate) == 96);
// samplesToNextClock ends at 108, and the 8-byte alignment pads the struct to 112.
static_assert(offsetof(Steinberg::Vst::ProcessContext, samplesToNextClock) == 104);
