/*
 * Converts each message record to its little-endian byte form and back. Encoders size the buffer
 * from the fixed layout plus any text lengths, and a Writer fills it field by field. Decoders
 * first check the byte count against the Payload sizes. They then read the fields with a Reader in
 * the same order and pass each number through the bounding helpers below before returning it.
 * Writer and Reader never check bounds themselves, so every size check must come before one is
 * made. For pattern and export records the size check is only complete once the text lengths have
 * been read.
 */
#include "MessagePayloads.h"
#include "StepBounds.h"
#include "StringHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Little-endian byte writer/reader over a buffer whose size the caller has checked.
class Writer {
public:
    // The pointer moves past each value written, and nothing checks the end, so the caller's
    // buffer must hold every field of the sequence.
    explicit Writer(uint8_t* out) : p(out) {}
    void u8(uint8_t v) { *p++ = v; }
    // Least significant byte first, so 0x11223344 is written as 44 33 22 11.
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            *p++ = static_cast<uint8_t>(v >> (8 * i));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // The float's bit pattern goes out unchanged, including NaN and infinities.
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    void f64(double v)
    {
        const auto bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            *p++ = static_cast<uint8_t>(bits >> (8 * i));
    }
    void zeros(size_t n)
    {
        std::memset(p, 0, n);
        p += n;
    }
    // Copies only the string's bytes, with no length or terminator, so callers write the length
    // first.
    void bytes(const std::string& s)
    {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    }

private:
    uint8_t* p;
};

// Mirrors Writer: each call consumes exactly the bytes its Writer counterpart produces, so a
// decoder must read fields in the encoder's order.
class Reader {
public:
    explicit Reader(const void* in) : p(static_cast<const uint8_t*>(in)) {}
    uint8_t u8() { return *p++; }
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(*p++) << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64()
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<uint64_t>(*p++) << (8 * i);
        return std::bit_cast<double>(bits);
    }
    void skip(size_t n) { p += n; }
    // Takes the n bytes as they are, embedded NULs included; decoders test for NULs afterwards
    // where it matters.
    std::string text(size_t n)
    {
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }

private:
    const uint8_t* p;
};

double unitValue(double v)
{
    return boundedFine(v);
}

double stepPosition(double v)
{
    // Anything not finite gives 0; anything else is clamped to 0..kLastPosition, which is 0..16
    // beats for 64 steps.
    return std::isfinite(v) ? std::clamp(v, 0.0, Payload::kLastPosition) : 0.0;
}

bool isStep(int32_t step)
{
    return step >= 0 && step < PatternMessage::kNumSteps;
}

int32_t velocity(int32_t v)
{
    return std::clamp(v, 0, 127);
}

bool isKey(int32_t note)
{
    return note >= 0 && note <= 127;
}

// A normalised value, or NaN for one that means nothing.
double normalised(double v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : std::numeric_limits<double>::quiet_NaN();
}

// The remembered note rides in the step's first padding byte, 0 when there is none to give.
uint8_t rememberedNoteByte(int32_t note)
{
    // Only notes 1..60 fit the byte's meaning; 0 means none, so a note of 0 or 61 goes out as 0
    // and comes back as the default.
    return note >= 1 && note <= 60 ? static_cast<uint8_t>(note) : 0;
}

int32_t rememberedNote(uint8_t byte)
{
    // A byte of 0 or above 60 gives the lastNote of a default-constructed step.
    return byte >= 1 && byte <= 60 ? byte : PatternMessageStep{}.lastNote;
}

// Used before encoding and again after decoding export text: too long or holding a NUL fails.
bool plainText(const std::string& s, size_t maxBytes)
{
    return s.size() <= maxBytes && s.find('\0') == std::string::npos;
}

} // namespace

std::vector<uint8_t> encodePatternMessage(const PatternMessage& message)
{
    // The name ends at its first NUL and is then cut by cutUtf8 to at most kMaxPatternNameBytes.
    const std::string name = cutUtf8(message.name.substr(0, message.name.find('\0')), Payload::kMaxPatternNameBytes);
    std::vector<uint8_t> out(Payload::kPatternHeaderSize + name.size());
    Writer w(out.data());
    w.i32(message.index);
    w.i32(message.length);
    // The 16-byte head is index, length, then the reserved byte padded to four, then the playing
    // step.
    w.u8(message.reserved);
    w.zeros(3);
    w.i32(message.playingStep);
    // Each step takes 40 bytes: note (4), slide, accent, remembered note, one pad byte, then four
    // doubles. That gives 16 + 64 × 40 = 2576 = kPatternFixedSize.
    for (const auto& s : message.steps) {
        w.i32(s.note);
        w.u8(s.slide);
        w.u8(s.accent);
        w.u8(rememberedNoteByte(s.lastNote));
        w.zeros(1);
        w.f64(s.position);
        w.f64(s.fineTime);
        w.f64(s.fineTune);
        w.f64(s.pan);
    }
    w.u32(static_cast<uint32_t>(name.size()));
    w.bytes(name);
    return out;
}

std::optional<PatternMessage> decodePatternMessage(const void* data, uint32_t size)
{
    // kPatternHeaderSize covers every fixed field plus the name length, so every read before the
    // name stays inside the buffer.
    if (data == nullptr || size < Payload::kPatternHeaderSize)
        return std::nullopt;
    Reader r(data);
    PatternMessage m;
    m.index = r.i32();
    m.length = r.i32();
    r.skip(4); // the reserved byte and padding
    // The engine's next step runs from 0 to the length; the editor counts from 1.
    m.playingStep = std::clamp(r.i32(), 0, PatternMessage::kNumSteps);
    // Index -1 is accepted. The check sits after the reads because the Reader only advances and
    // refusing here still returns nothing.
    if (m.index < -1 || m.index >= Payload::kNumPatterns || m.length < 0 || m.length > PatternMessage::kNumSteps)
        return std::nullopt;
    for (auto& s : m.steps) {
        const int32_t note = r.i32();
        s.note = boundedNote(note);
        s.slide = r.u8() != 0;
        s.accent = r.u8() != 0;
        s.lastNote = rememberedNote(r.u8());
        r.skip(1);
        s.position = stepPosition(r.f64());
        s.fineTime = unitValue(r.f64());
        s.fineTune = unitValue(r.f64());
        s.pan = unitValue(r.f64());
    }
    const uint32_t nameLength = r.u32();
    // The exact total can only be checked now: a 5-byte name needs size 2580 + 5 = 2585, and any
    // missing or trailing byte refuses the record.
    if (nameLength > Payload::kMaxPatternNameBytes || size != Payload::kPatternHeaderSize + nameLength)
        return std::nullopt;
    m.name = r.text(nameLength);
    return m;
}

std::array<uint8_t, Payload::kStepEditSize> encodeStepEditMessage(const StepEditMessage& message)
{
    std::array<uint8_t, Payload::kStepEditSize> out{};
    Writer w(out.data());
    w.i32(message.step);
    w.i32(message.value);
    return out;
}

std::optional<StepEditMessage> decodeStepEditMessage(const void* data, uint32_t size, StepEditValue kind)
{
    if (data == nullptr || size != Payload::kStepEditSize)
        return std::nullopt;
    Reader r(data);
    StepEditMessage m;
    m.step = r.i32();
    m.value = r.i32();
    if (!isStep(m.step))
        return std::nullopt;
    // A switch looks only at the low byte, so 0x100 counts as off and 0x101 as on.
    if (kind == StepEditValue::kSwitch)
        m.value = (m.value & 0xFF) != 0 ? 1 : 0;
    else if (m.value < 0 || m.value > 60)
        return std::nullopt;
    return m;
}

std::array<uint8_t, Payload::kStepValueSize> encodeStepValueMessage(const StepValueMessage& message)
{
    std::array<uint8_t, Payload::kStepValueSize> out{};
    Writer w(out.data());
    w.i32(message.lane);
    w.i32(message.step);
    w.f32(message.value);
    return out;
}

std::optional<StepValueMessage> decodeStepValueMessage(const void* data, uint32_t size)
{
    if (data == nullptr || size != Payload::kStepValueSize)
        return std::nullopt;
    Reader r(data);
    StepValueMessage m;
    r.skip(4); // the lane
    m.step = r.i32();
    m.value = r.f32();
    // NaN refuses the record, but infinities pass and the clamp turns +inf into 1 and -inf into 0.
    if (!isStep(m.step) || std::isnan(m.value))
        return std::nullopt;
    m.value = std::clamp(m.value, 0.0f, 1.0f);
    return m;
}

std::array<uint8_t, Payload::kKeyboardNoteSize> encodeKeyboardNoteMessage(const KeyboardNoteMessage& message)
{
    std::array<uint8_t, Payload::kKeyboardNoteSize> out{};
    Writer w(out.data());
    w.i32(message.status);
    w.i32(message.note);
    w.i32(message.velocity);
    w.i32(message.spare);
    return out;
}

std::optional<KeyboardNoteMessage> decodeKeyboardNoteMessage(const void* data, uint32_t size)
{
    if (data == nullptr || size != Payload::kKeyboardNoteSize)
        return std::nullopt;
    Reader r(data);
    KeyboardNoteMessage m;
    m.status = r.i32();
    m.note = r.i32();
    // The velocity is clamped, not checked, so 200 becomes 127 and -5 becomes 0.
    m.velocity = velocity(r.i32());
    if ((m.status != 0x90 && m.status != 0x80) || !isKey(m.note))
        return std::nullopt;
    return m;
}

std::optional<std::vector<uint8_t>> encodePatternExportMessage(const PatternExportMessage& message)
{
    if (!plainText(message.path, Payload::kMaxExportPathBytes) ||
        !plainText(message.extension, Payload::kMaxExportExtensionBytes))
        return std::nullopt;
    // After the 16-byte head (target, flag byte with three zero bytes, path length, extension
    // length) come the path and extension bytes back to back, with no separator.
    std::vector<uint8_t> out(Payload::kExportHeaderSize + message.path.size() + message.extension.size());
    Writer w(out.data());
    w.i32(message.target);
    w.u8(message.flag ? 1 : 0);
    w.zeros(3);
    w.u32(static_cast<uint32_t>(message.path.size()));
    w.u32(static_cast<uint32_t>(message.extension.size()));
    w.bytes(message.path);
    w.bytes(message.extension);
    return out;
}

std::optional<PatternExportMessage> decodePatternExportMessage(const void* data, uint32_t size)
{
    if (data == nullptr || size < Payload::kExportHeaderSize)
        return std::nullopt;
    Reader r(data);
    PatternExportMessage m;
    // The target and flag are skipped; only the two lengths at offsets 8 and 12 are read.
    r.skip(8); // the target, the flag and padding
    const uint32_t pathLength = r.u32();
    const uint32_t extensionLength = r.u32();
    // A 10-byte path and a 3-byte extension need a size of exactly 16 + 10 + 3 = 29.
    if (pathLength > Payload::kMaxExportPathBytes || extensionLength > Payload::kMaxExportExtensionBytes ||
        size != Payload::kExportHeaderSize + pathLength + extensionLength)
        return std::nullopt;
    m.path = r.text(pathLength);
    m.extension = r.text(extensionLength);
    // The lengths are already bounded, so this test only catches a NUL inside the text.
    if (!plainText(m.path, pathLength) || !plainText(m.extension, extensionLength))
        return std::nullopt;
    return m;
}

std::array<uint8_t, Payload::kControllerParamsSize>
encodeControllerParamsMessage(const ControllerParamsMessage& message)
{
    std::array<uint8_t, Payload::kControllerParamsSize> out{};
    Writer w(out.data());
    // 42 parameter doubles, then 3 hidden ones: 45 × 8 = 360 bytes.
    for (double v : message.parameters)
        w.f64(v);
    for (double v : message.hidden)
        w.f64(v);
    return out;
}

std::optional<ControllerParamsMessage> decodeControllerParamsMessage(const void* data, uint32_t size)
{
    if (data == nullptr || size != Payload::kControllerParamsSize)
        return std::nullopt;
    Reader r(data);
    ControllerParamsMessage m;
    for (double& v : m.parameters)
        v = normalised(r.f64());
    for (double& v : m.hidden) {
        const double x = r.f64();
        // Unlike the parameters, a hidden value out of range is not clamped: 1.5 gives NaN here,
        // but 1 for a parameter.
        v = x >= 0.0 && x <= 1.0 ? x : std::numeric_limits<double>::quiet_NaN();
    }
    return m;
}

std::vector<uint8_t> encodeMidiNotes(const MidiNoteRecord* notes, int count)
{
    // Empty output for a null pointer or a count of zero or less; otherwise 16 bytes per record in
    // type, note, offset, velocity order.
    if (notes == nullptr || count <= 0)
        return {};
    std::vector<uint8_t> out(static_cast<size_t>(count) * Payload::kMidiNoteSize);
    Writer w(out.data());
    for (int i = 0; i < count; ++i) {
        w.i32(notes[i].type);
        w.i32(notes[i].note);
        w.i32(notes[i].sampleOffset);
        w.i32(notes[i].velocity);
    }
    return out;
}

int decodeMidiNotes(const void* data, uint32_t size, MidiNoteRecord* out, int maxCount)
{
    if (data == nullptr || out == nullptr || maxCount <= 0)
        return 0;
    // Trailing bytes of a partial record are ignored: 40 bytes with maxCount 8 read 2 records.
    const int n = static_cast<int>(std::min<uint32_t>(size / Payload::kMidiNoteSize, static_cast<uint32_t>(maxCount)));
    Reader r(data);
    int written = 0;
    for (int i = 0; i < n; ++i) {
        MidiNoteRecord note;
        note.type = r.i32();
        note.note = r.i32();
        note.sampleOffset = std::max(r.i32(), 0);
        note.velocity = velocity(r.i32());
        // Records with a wrong type or key are dropped and not counted, so out stays packed and
        // the result can be below n.
        if ((note.type == 1 || note.type == 2) && isKey(note.note))
            out[written++] = note;
    }
    return written;
}
