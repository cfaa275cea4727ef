/*
 * Reads and writes the standalone program's version-3 byte chunk. ChunkReader walks a raw buffer
 * with bounds-checked little-endian reads, readProgramPattern decodes one bank pattern with it,
 * and parseProgramChunk checks the whole layout before returning anything. applyProgramChunk
 * pushes the result into the engine and reads the engine back for the controller message.
 * writeProgramChunk sums the exact size first and fills a zeroed buffer through ChunkWriter, which
 * never grows it, so the size sum and the write order must stay in step.
 */
#include "ProgramChunk.h"
#include "StringHelpers.h"

#include <algorithm>
#include <cstring>

namespace {

// Little-endian reads that never pass the end of the buffer.
class ChunkReader {
public:
    ChunkReader(const void* data, int64_t n) : bytes(static_cast<const uint8_t*>(data)), size(n) {}

    bool take(void* out, int64_t n)
    {
        // Written as n > size - pos rather than pos + n > size, so a huge n cannot overflow; a
        // failed take leaves pos unchanged.
        if (n < 0 || n > size - pos)
            return false;
        if (n > 0)
            std::memcpy(out, bytes + pos, size_t(n));
        pos += n;
        return true;
    }
    template <class T>
    bool read(T& value)
    {
        unsigned char b[sizeof(T)];
        if (!take(b, sizeof(T)))
            return false;
        // Assemble least significant byte first, whatever the host order.
        uint64_t bits = 0;
        // Bytes are shifted in from the last to the first: the float bytes 00 00 80 3F become
        // 0x3F800000, which is 1.0.
        for (size_t i = sizeof(T); i-- > 0;)
            bits = (bits << 8) | b[i];
        // The low sizeof(T) bytes of bits are copied into value as a bit pattern, so floats and
        // doubles keep their exact stored bits.
        if constexpr (sizeof(T) == 8) {
            std::memcpy(&value, &bits, 8);
        } else if constexpr (sizeof(T) == 4) {
            const auto w = static_cast<uint32_t>(bits);
            std::memcpy(&value, &w, 4);
        } else {
            const auto w = static_cast<uint8_t>(bits);
            std::memcpy(&value, &w, 1);
        }
        return true;
    }

private:
    const uint8_t* bytes;
    int64_t size;
    int64_t pos = 0;
};

class ChunkWriter {
public:
    // Writes into a buffer the caller has already sized; pos only moves forward and nothing is
    // appended.
    explicit ChunkWriter(std::vector<uint8_t>& buffer) : out(buffer) {}

    template <class T>
    void write(T value)
    {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &value, sizeof(T));
        uint64_t bits = 0;
        std::memcpy(&bits, b, sizeof(T)); // host order is little-endian on our targets
        for (size_t i = 0; i < sizeof(T); ++i)
            out[pos++] = static_cast<uint8_t>(bits >> (8 * i));
    }
    void bytes(const void* data, size_t n)
    {
        std::memcpy(out.data() + pos, data, n);
        pos += n;
    }
    // Leaves the skipped bytes as they are, which writeProgramChunk has zero-filled.
    void skip(size_t n) { pos += n; }

private:
    std::vector<uint8_t>& out;
    size_t pos = 0;
};

std::optional<StoredPattern> readProgramPattern(ChunkReader& in)
{
    StoredPattern p;
    uint8_t index = 0, length = 0;
    // The index must name an existing bank slot and the length must be 1 up to the step maximum;
    // anything else refuses the whole chunk.
    if (!in.read(index) || index >= PatternBank::kCount)
        return std::nullopt;
    if (!in.read(length) || length < 1 || length > Pattern::kMaxSteps)
        return std::nullopt;
    p.index = index;
    p.length = length;
    for (int32_t i = 0; i < p.length; ++i) {
        int8_t note = 0;
        uint8_t slide = 0, accent = 0;
        double tune = 0, time = 0, pan = 0;
        // Each step takes 27 bytes: the note, slide and accent bytes, then three doubles, matching
        // the kStepSize the writer counts with.
        if (!in.read(note) || !in.read(slide) || !in.read(accent) || !in.read(tune) || !in.read(time) || !in.read(pan))
            return std::nullopt;
        p.steps[size_t(i)] = storedStep(note, slide != 0, accent != 0, tune, time, pan);
    }
    uint8_t n = 0;
    char field[ProgramFormat::kNameField];
    // The whole 127-byte field is consumed whatever n says, so the next pattern starts at a fixed
    // offset; storedName then works from the field and n.
    if (!in.read(n) || !in.take(field, sizeof(field)))
        return std::nullopt;
    p.name = storedName(field, n);
    return p;
}

} // namespace

std::optional<ProgramChunkData> parseProgramChunk(const void* data, int64_t size)
{
    if (!data || size < 1)
        return std::nullopt;
    ChunkReader in(data, size);
    ProgramChunkData chunk;
    uint8_t version = 0, reserved = 0, count = 0, patternCount = 0;
    if (!in.read(version) || version != ProgramFormat::kVersion || !in.read(reserved))
        return std::nullopt;
    // count may be below 42, and then the values cover only ids 0..count-1.
    if (!in.read(count) || count > ProgramFormat::kMaxParams)
        return std::nullopt;
    chunk.values.resize(count);
    for (float& v : chunk.values)
        if (!in.read(v))
            return std::nullopt;
    if (!in.read(patternCount) || patternCount > PatternBank::kCount)
        return std::nullopt;
    chunk.patterns.reserve(patternCount);
    for (int i = 0; i < patternCount; ++i) {
        auto p = readProgramPattern(in);
        if (!p)
            return std::nullopt;
        chunk.patterns.push_back(std::move(*p));
    }
    int32_t hiddenCount = 0;
    // A negative hidden count refuses the chunk. At most three hidden values are read: a count of
    // 5 leaves two unread, and a count of 1 leaves hidden[1] and hidden[2] at 0. Bytes after the
    // last read are not checked.
    if (!in.read(chunk.randomFlags) || !in.read(hiddenCount) || hiddenCount < 0)
        return std::nullopt;
    const int taken = std::min(hiddenCount, ProgramFormat::kHiddenCount);
    for (int i = 0; i < taken; ++i)
        if (!in.read(chunk.hidden[size_t(i)]))
            return std::nullopt;
    return chunk;
}

ControllerParamsMessage applyProgramChunk(BrakmorSynth& synth, const ProgramChunkData& chunk)
{
    for (size_t i = 0; i < chunk.values.size(); ++i) {
        const auto id = static_cast<uint32_t>(i);
        // values[i] belongs to parameter id i; "RandomCustom" and values that are not finite or
        // lie outside 0..1 keep what the engine already has.
        if (id != kRandomCustom && usableParameter(chunk.values[i]))
            synth.setParameter(id, chunk.values[i]);
    }
    applyStoredPatterns(synth, chunk.patterns, true);
    synth.setRandomFlags(chunk.randomFlags);
    // Called only after both the patterns and the random flags are in place.
    synth.patternsRewritten();

    ControllerParamsMessage message;
    // Read back from the engine, so a refused value reports the engine's current one rather than
    // the chunk's.
    for (uint32_t id = 0; id < uint32_t(Payload::kNumControllerParams); ++id)
        message.parameters[id] = synth.getParameter(id);
    for (size_t i = 0; i < message.hidden.size(); ++i)
        message.hidden[i] = chunk.hidden[i];
    return message;
}

std::vector<uint8_t> writeProgramChunk(const SavedState& state,
                                       const std::array<double, ProgramFormat::kHiddenCount>& hidden)
{
    const auto count = static_cast<int32_t>(state.patterns.size());
    // This counts 3 bytes for version, reserved and count, 4 per value and 1 for the pattern
    // count. A 16-step pattern adds 2 + 27*16 + 1 + 127 = 562, and the tail adds 4 + 4 + 24, so a
    // bank of that one pattern totals 766 bytes.
    size_t size = 3 + 4 * ProgramFormat::kMaxParams + 1;
    for (const Pattern& p : state.patterns)
        size += 2 + size_t(ProgramFormat::kStepSize) * size_t(p.length) + 1 + ProgramFormat::kNameField;
    size += 4 + 4 + 8 * ProgramFormat::kHiddenCount;

    std::vector<uint8_t> out(size, 0);
    ChunkWriter w(out);
    w.write(ProgramFormat::kVersion);
    w.write(uint8_t(0));
    w.write(uint8_t(ProgramFormat::kMaxParams));
    // All 42 values are written whatever the state holds, filling the 4 bytes each that the size
    // reserves.
    for (uint32_t id = 0; id < uint32_t(ProgramFormat::kMaxParams); ++id)
        w.write(state.getParameter(id));
    w.write(uint8_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const Pattern& p = state.patterns[size_t(i)];
        // The index written is the pattern's position in the bank.
        w.write(uint8_t(i));
        w.write(uint8_t(p.length));
        for (int32_t s = 0; s < p.length; ++s) {
            const PatternStep& step = p.steps[size_t(s)];
            w.write(int8_t(step.note));
            w.write(uint8_t(step.slide ? 1 : 0));
            w.write(uint8_t(step.accent ? 1 : 0));
            w.write(step.fineTune);
            w.write(step.fineTime);
            w.write(step.pan);
        }
        // The length byte and the copied bytes use the same n, never more than the field, and skip
        // leaves the rest of the 127 bytes at zero.
        const size_t n = utf8Fit(p.name, size_t(ProgramFormat::kNameField));
        w.write(uint8_t(n));
        w.bytes(p.name.data(), n);
        w.skip(ProgramFormat::kNameField - n);
    }
    w.write(state.randomFlags);
    // The count written is always 3, so a reader takes every hidden value.
    w.write(int32_t(ProgramFormat::kHiddenCount));
    for (double h : hidden)
        w.write(h);
    return out;
}
