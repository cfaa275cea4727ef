#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PatternMessage.h"

// Wire forms of the records exchanged as one binary attribute between processor,
// controller and editor. All little-endian. Text (a pattern name, an export path and
// extension) travels as a 32-bit length and its bytes behind the fixed fields, so the
// bytes never point into the sender's memory and every size can be checked on receipt.
// Decoders return nothing for a record whose size does not match its fields, and bound
// every number they pass on: a value the receiver would act on wrongly refuses the record,
// one with a nearest meaning is brought to it, and a field no receiver reads is not taken.

namespace Payload {
constexpr uint32_t kPatternStepSize = 40;
constexpr uint32_t kPatternFixedSize = 16 + PatternMessage::kNumSteps * kPatternStepSize; // 2576
constexpr uint32_t kPatternHeaderSize = kPatternFixedSize + 4;                            // + name length
constexpr uint32_t kMaxPatternNameBytes = 255;

constexpr int32_t kNumPatterns = 64;
// A step's start in beats lies within a pattern of 64 quarter-beat steps.
constexpr double kLastPosition = PatternMessage::kNumSteps * 0.25;

constexpr uint32_t kStepEditSize = 8;
constexpr uint32_t kStepValueSize = 12;
constexpr uint32_t kKeyboardNoteSize = 16;
// An int attribute the processor adds to an export it refused: the writer's errno, for the
// editor to tell the user why.
constexpr const char* kRefusalErrno = "refusal errno";
constexpr uint32_t kMidiNoteSize = 16;

constexpr uint32_t kExportHeaderSize = 16;
constexpr uint32_t kMaxExportPathBytes = 4096;
constexpr uint32_t kMaxExportExtensionBytes = 16;

constexpr int kNumControllerParams = 42;
constexpr int kNumHiddenParams = 3;
constexpr uint32_t kControllerParamsSize = (kNumControllerParams + kNumHiddenParams) * 8; // 360
} // namespace Payload

// "SetStep", "SetNote", "SetSlide", "SetAccent".
struct StepEditMessage {
    int32_t step = 0;
    int32_t value = 0;
};

// "SetFineTime", "SetFineTune", "SetPan"; the attribute name decides the lane.
struct StepValueMessage {
    int32_t lane = 0;
    int32_t step = 0;
    float value = 0.0f;
};

// "midiFromUI": the on-screen keyboard.
struct KeyboardNoteMessage {
    int32_t status = 0;
    int32_t note = 0;
    int32_t velocity = 0;
    int32_t spare = 0;
};

// "PatternExport": the receiver always exports the current pattern.
struct PatternExportMessage {
    int32_t target = -1;
    std::string path;      // UTF-8
    std::string extension; // without the dot
    bool flag = false;
};

// "UpdateControllerParams": the engine's parameters and the hidden editor settings.
struct ControllerParamsMessage {
    std::array<double, Payload::kNumControllerParams> parameters{};
    std::array<double, Payload::kNumHiddenParams> hidden{};
};

// One element of "MidiNote", laid out as the engine's MIDI In event.
struct MidiNoteRecord {
    int32_t type = 0; // 1 note on, 2 note off
    int32_t note = 0;
    int32_t sampleOffset = 0;
    int32_t velocity = 0;
};

std::vector<uint8_t> encodePatternMessage(const PatternMessage& message);
// Checks the size against the name length, the index (-1..63) and the length (0..64);
// the playing step comes out within 0..64 (below 1 means none); steps come out
// sanitised: notes outside 0..60 become rests, fine values are clamped to 0..1 (NaN gives
// the centre), positions to 0..16 beats (not a number gives 0), a remembered note outside
// 1..60 (none given) is 25. The reserved byte is not taken.
std::optional<PatternMessage> decodePatternMessage(const void* data, uint32_t size);

// What the value of a step edit is: a note ("SetStep", "SetNote"), refused outside 0..60,
// or a switch ("SetSlide", "SetAccent"), whose low byte gives 1 (on) or 0 (off).
enum class StepEditValue { kNote, kSwitch };
std::array<uint8_t, Payload::kStepEditSize> encodeStepEditMessage(const StepEditMessage& message);
// A step outside 0..63 refuses the record.
std::optional<StepEditMessage> decodeStepEditMessage(const void* data, uint32_t size, StepEditValue kind);

std::array<uint8_t, Payload::kStepValueSize> encodeStepValueMessage(const StepValueMessage& message);
// A step outside 0..63 or a value that is not a number refuses the record; the value is
// clamped to 0..1. The lane, which the attribute's name decides, is not taken.
std::optional<StepValueMessage> decodeStepValueMessage(const void* data, uint32_t size);

std::array<uint8_t, Payload::kKeyboardNoteSize> encodeKeyboardNoteMessage(const KeyboardNoteMessage& message);
// A status other than note on (0x90) or off (0x80), or a note outside 0..127, refuses the
// record; the velocity is clamped to 0..127; the spare field is not taken.
std::optional<KeyboardNoteMessage> decodeKeyboardNoteMessage(const void* data, uint32_t size);

// Nothing when the path or extension does not fit or holds a NUL byte: a path is
// refused, never cut.
std::optional<std::vector<uint8_t>> encodePatternExportMessage(const PatternExportMessage& message);
// The target and the flag are not taken: the current pattern is what is exported.
std::optional<PatternExportMessage> decodePatternExportMessage(const void* data, uint32_t size);

std::array<uint8_t, Payload::kControllerParamsSize>
encodeControllerParamsMessage(const ControllerParamsMessage& message);
// Values come out clamped to 0..1, or NaN (not given) for a value that is not finite; a
// hidden setting outside 0..1 is not given either.
std::optional<ControllerParamsMessage> decodeControllerParamsMessage(const void* data, uint32_t size);

std::vector<uint8_t> encodeMidiNotes(const MidiNoteRecord* notes, int count);
// Reads the first size / 16 records (rounded down), at most maxCount, and writes to out those
// that are a note on (1) or off (2) of a note 0..127, velocity clamped to 0..127 and sample
// offset to 0 or more. Returns the count written.
int decodeMidiNotes(const void* data, uint32_t size, MidiNoteRecord* out, int maxCount);
