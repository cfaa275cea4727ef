/*
 * Reads the older binary chunk: a little-endian header of version, an optional extra byte and
 * float parameter values, followed by patterns that readLegacyPattern reads one by one. The chunk
 * is then mapped onto the engine. applyLegacyChunk installs the patterns first, then sets the
 * parameters that legacyParameters keeps.
 */
#include "LegacyChunk.h"

#include <algorithm>

using Steinberg::IBStreamer;

namespace {

std::optional<StoredPattern> readLegacyPattern(IBStreamer& in)
{
    StoredPattern p;
    Steinberg::uint8 index = 0, length = 0;
    // The index must fall in the bank and the length must run 1..kMaxSteps; each step is then
    // three bytes: signed note, slide, accent.
    if (!in.readInt8u(index) || index >= PatternBank::kCount)
        return std::nullopt;
    if (!in.readInt8u(length) || length < 1 || length > Pattern::kMaxSteps)
        return std::nullopt;
    p.index = index;
    p.length = length;
    for (int32_t i = 0; i < p.length; ++i) {
        Steinberg::int8 note = 0;
        Steinberg::uint8 slide = 0, accent = 0;
        if (!in.readInt8(note) || !in.readInt8u(slide) || !in.readInt8u(accent))
            return std::nullopt;
        StoredStep& s = p.steps[size_t(i)];
        s.note = storedNote(note);
        s.slide = slide != 0;
        s.accent = accent != 0;
    }
    Steinberg::uint8 n = 0;
    // n is the stored name length, read before the fixed-size name field.
    if (!in.readInt8u(n))
        return std::nullopt;
    // Old files may end inside the last name field; only a field with no byte at all fails.
    char field[LegacyFormat::kNameField];
    const int32_t got = in.readRaw(field, LegacyFormat::kNameField);
    if (got <= 0)
        return std::nullopt;
    // The name length is n capped at the bytes actually read: n of 10 with only 4 bytes left gives
    // 4 characters.
    p.name = storedName(field, std::min<size_t>(n, size_t(got)));
    return p;
}

} // namespace

std::optional<LegacyChunkData> readLegacyChunk(IBStreamer& in, bool allowNoPatterns)
{
    // The caller's byte order is restored on every exit, success or failure.
    const Steinberg::int16 order = in.getByteOrder();
    in.setByteOrder(Steinberg::kLittleEndian);
    LegacyChunkData chunk;
    auto fail = [&]() -> std::optional<LegacyChunkData> {
        in.setByteOrder(order);
        return std::nullopt;
    };
    Steinberg::uint8 version = 0, extra = 0, count = 0, patternCount = 0;
    if (!in.readInt8u(version) || (version != 1 && version != 2))
        return fail();
    // Version 2 carries one more byte, which is read and not used.
    if (version > 1 && !in.readInt8u(extra))
        return fail();
    if (!in.readInt8u(count) || count > LegacyFormat::kMaxParams)
        return fail();
    chunk.version = version;
    chunk.values.resize(count);
    for (auto& v : chunk.values)
        if (!in.readFloat(v))
            return fail();
    // Zero patterns pass only with allowNoPatterns; more than the bank holds fails.
    if (!in.readInt8u(patternCount) || (patternCount < 1 && !allowNoPatterns) || patternCount > PatternBank::kCount)
        return fail();
    chunk.patterns.reserve(patternCount);
    for (int i = 0; i < patternCount; ++i) {
        auto p = readLegacyPattern(in);
        if (!p)
            return fail();
        chunk.patterns.push_back(std::move(*p));
    }
    in.setByteOrder(order);
    return chunk;
}

std::vector<ParameterValue> legacyParameters(const LegacyChunkData& chunk, bool fromVstState)
{
    std::vector<ParameterValue> out;
    for (size_t i = 0; i < chunk.values.size(); ++i) {
        const auto id = static_cast<uint32_t>(i);
        // 13 and the outputs have nothing to set; "RandomCustom" 0 would randomise the pattern.
        if (id == 13 || id == kRandomCustom || (id >= kHostPlaying && id <= kPitchBend))
            continue;
        double v = chunk.values[i];
        if (!usableParameter(v))
            continue;
        if (id == kPatternTrigger)
            v = std::min(1.0, static_cast<double>(static_cast<float>(v * 32.0 / 31.0)));
        out.push_back({id, v});
    }
    // VST state imports also set kLegacy to 1.0, after all other values.
    if (fromVstState)
        out.push_back({kLegacy, 1.0});
    return out;
}

void applyLegacyChunk(BrakmorSynth& synth, const LegacyChunkData& chunk, bool fromVstState)
{
    applyStoredPatterns(synth, chunk.patterns, false);
    for (const ParameterValue& p : legacyParameters(chunk, fromVstState))
        synth.setParameter(p.id, p.value);
}
