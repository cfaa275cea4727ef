/*
 * Fixes the sizes of the primitive types, result codes and id types that cross the plug-in
 * boundary, so both sides of the binary interface agree on layout. The static_asserts at the end
 * stop the build if String128, TUID or char16 change size.
 */
#pragma once
// Primitive types, result codes and shared constants of the VST3 binary interface (Linux x86_64).
#include <cstdint>

namespace Steinberg {

using int8 = char;
using uint8 = std::uint8_t;
using uchar = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TSize = int64;

using tresult = int32;
// Hosts hand us arbitrary bytes here: never assume 0/1.
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using tchar = char16;
using FIDString = const char8*;
using TUID = char[16];
using UCoord = int32;

// Linux values (no COM compatibility on this platform).
enum : tresult {
    kNoInterface = -1,
    // kResultTrue equals kResultOk, so a success test cannot tell them apart; kResultFalse is the
    // distinct value 1.
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

namespace Vst {

using TChar = char16;
using String128 = TChar[128];
using CString = const char8*;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using ParamID = uint32;
using ParamValue = double;
using CtrlNumber = int16;
using TQuarterNotes = double;
using TSamples = int64;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using NoteExpressionTypeID = uint32;
using NoteExpressionValue = double;
using KnobMode = int32;

// All bits set marks no parameter; valid ids lie from kMinParamId to kMaxParamId, the non-negative
// int32 range.
inline constexpr ParamID kNoParamId = 0xFFFFFFFFu;
inline constexpr ParamID kMinParamId = 0;
inline constexpr ParamID kMaxParamId = 0x7FFFFFFFu;
inline constexpr UnitID kRootUnitId = 0;
// Negative ids mark absence, while 0 is the actual root unit.
inline constexpr UnitID kNoParentUnitId = -1;
inline constexpr ProgramListID kNoProgramListId = -1;

inline constexpr const char* SDKVersionString = "VST 3.7.3";

} // namespace Vst

namespace Linux {
using TimerInterval = uint64;
using FileDescriptor = int;
} // namespace Linux

} // namespace Steinberg

// 256 bytes: 128 char16 units of two bytes each.
static_assert(sizeof(Steinberg::Vst::String128) == 256);
static_assert(sizeof(Steinberg::TUID) == 16);
static_assert(sizeof(Steinberg::char16) == 2);
