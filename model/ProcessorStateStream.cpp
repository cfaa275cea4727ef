/*
 * Turns host component states and bank files into checked records, and states back into bytes.
 * Each load path parses fully into ComponentStateData before anything is applied, so a refused
 * stream leaves the engine as it was. A leading "VstW" tag routes to the older chunk parser;
 * anything else must carry version 3. Bank files are peeked at their first byte, rewound and
 * parsed, then turned into a PreparedState whose older-chunk parameters are worked out in advance.
 */
#include "ProcessorStateStream.h"

#include "FileReplace.h"
#include "FileStream.h"
#include "MemoryStream.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace Steinberg;

namespace {

constexpr char kVstTag[4] = {'V', 's', 't', 'W'};
constexpr int32 kBankHeaderSize = 160;

// Moves forward by reading, so streams that cannot seek work too.
bool skipBytes(IBStreamer& in, int64 n)
{
    // Reads in pieces of at most 256 bytes, so 600 bytes go as 256, 256 and 88; a zero or negative
    // n reads nothing and succeeds.
    char drop[256];
    while (n > 0) {
        const auto chunk = static_cast<int32>(std::min<int64>(n, sizeof(drop)));
        if (in.readRaw(drop, chunk) != chunk)
            return false;
        n -= chunk;
    }
    return true;
}

std::optional<LegacyChunkData> readVstState(IBStreamer& in)
{
    // The wrapper header is big-endian while the chunk after it is little-endian, so the byte
    // order is switched back before the chunk is parsed.
    in.setByteOrder(kBigEndian);
    int32 headerSize = 0, version = 0, bypass = 0;
    // The header size counts the version and bypass fields.
    if (!in.readInt32(headerSize) || headerSize < 8 || !in.readInt32(version) || !in.readInt32(bypass))
        return std::nullopt;
    // A headerSize of 8 skips nothing beyond the fixed 160 bytes; the headerSize >= 8 check keeps
    // the first skip from going negative.
    if (!skipBytes(in, int64(headerSize) - 8) || !skipBytes(in, kBankHeaderSize))
        return std::nullopt;
    in.setByteOrder(kLittleEndian);
    return readLegacyChunk(in);
}

} // namespace

std::optional<ComponentStateData> readComponentState(IBStream* stream)
{
    if (!stream)
        return std::nullopt;
    IBStreamer in(stream, kLittleEndian);
    char head[4];
    if (in.readRaw(head, 4) != 4)
        return std::nullopt;
    ComponentStateData state;
    if (std::memcmp(head, kVstTag, 4) == 0) {
        auto chunk = readVstState(in);
        if (!chunk)
            return std::nullopt;
        state.legacy = true;
        state.chunk = std::move(*chunk);
        return state;
    }
    // The four bytes read are the low half of the little-endian version.
    char high[4];
    if (in.readRaw(high, 4) != 4)
        return std::nullopt;
    unsigned char v[8];
    std::memcpy(v, head, 4);
    std::memcpy(v + 4, high, 4);
    uint64_t version = 0;
    // Assembled from the last byte to the first, so the bytes 03 00 00 00 00 00 00 00 give 3.
    for (int i = 7; i >= 0; --i)
        version = (version << 8) | v[i];
    if (version != uint64_t(StateFormat::kVersion))
        return std::nullopt;
    auto current = readProcessorStateBody(in);
    if (!current)
        return std::nullopt;
    state.current = std::move(*current);
    return state;
}

void applyComponentState(BrakmorSynth& synth, const ComponentStateData& state)
{
    if (state.legacy)
        applyLegacyChunk(synth, state.chunk, true);
    else
        applyProcessorState(synth, state.current);
}

PreparedState prepareState(ComponentStateData data, bool fromVstState)
{
    PreparedState prepared;
    prepared.data = std::move(data);
    prepared.fromVstState = fromVstState;
    // Only an older chunk has parameters to work out; a version-3 state already carries them in
    // current.parameters.
    if (prepared.data.legacy)
        prepared.legacyValues = legacyParameters(prepared.data.chunk, fromVstState);
    return prepared;
}

void applyPreparedState(BrakmorSynth& synth, const PreparedState& state)
{
    if (!state.data.legacy) {
        applyProcessorState(synth, state.data.current);
        return;
    }
    // Fine values are left out for older chunks; the patterns go in first, then the precomputed
    // parameters in their stored order.
    applyStoredPatterns(synth, state.data.chunk.patterns, false);
    for (const ParameterValue& p : state.legacyValues)
        synth.setParameter(p.id, p.value);
}

std::vector<ParameterValue> controllerParameters(const ComponentStateData& state)
{
    if (state.legacy)
        return legacyParameters(state.chunk, true);
    return state.current.parameters;
}

bool saveComponentState(const SavedState& state, IBStream* stream)
{
    if (!stream)
        return false;
    IBStreamer out(stream, kLittleEndian);
    return writeProcessorState(out, state);
}

bool loadComponentState(BrakmorSynth& synth, IBStream* stream)
{
    auto state = readComponentState(stream);
    if (!state)
        return false;
    applyComponentState(synth, *state);
    return true;
}

bool saveBankFile(const std::string& path, const SavedState& state, bool delaySyncAsSwitch)
{
    if (path.empty())
        return false;
    // The state is built in memory first, so a failed write returns before the file is touched.
    IPtr<MemoryStream> bytes = owned(new MemoryStream());
    IBStreamer out(bytes, kLittleEndian);
    if (!writeProcessorState(out, state, delaySyncAsSwitch))
        return false;
    return replaceFileWith(path, bytes->getData(), size_t(bytes->getSize()));
}

std::optional<PreparedState> readBankFile(const std::string& path)
{
    IPtr<FileStream> file = FileStream::open(path, "rb");
    if (!file)
        return std::nullopt;
    char first = 0;
    int32 got = 0;
    // After the one-byte peek the file is rewound, so either parser starts at the file's first
    // byte.
    if (file->read(&first, 1, &got) != kResultOk || got != 1 || file->seek(0, IBStream::kIBSeekSet) != kResultOk)
        return std::nullopt;
    // Taken as signed, so 0, 1, 2 and any byte of 0x80 or above count as an older chunk; a
    // version-3 state starts with 3 and a "VstW" state with 'V', and both go to the component
    // reader.
    if (static_cast<signed char>(first) < 3) {
        IBStreamer in(file, kLittleEndian);
        auto chunk = readLegacyChunk(in);
        if (!chunk)
            return std::nullopt;
        ComponentStateData data;
        data.legacy = true;
        data.chunk = std::move(*chunk);
        return prepareState(std::move(data), false);
    }
    auto state = readComponentState(file);
    if (!state)
        return std::nullopt;
    return prepareState(std::move(*state), true);
}

bool loadBankFile(const std::string& path, BrakmorSynth& synth)
{
    const auto state = readBankFile(path);
    if (!state)
        return false;
    applyPreparedState(synth, *state);
    return true;
}
