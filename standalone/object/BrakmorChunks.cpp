// The object's byte chunk and the preset files it reads. Every reader checks the whole
// input before it changes anything: a short or corrupt chunk or file is refused whole.
#include "BrakmorVst2.h"

#include "BrakmorFxbFile.h"
#include "FileAccess.h"
#include "IBStreamer.h"
#include "LegacyChunk.h"
#include "MemoryStream.h"
#include "NksPreset.h"
#include "ProductIdentity.h"
#include "ProgramChunk.h"

#include <cstdio>
#include <memory>

using Steinberg::IBStreamer;
using Steinberg::MemoryStream;

namespace {

// No bank file of ours comes near this; more is not read into memory.
constexpr long kMaxBankFileBytes = 16L << 20;

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::FILE* f = win::openRegularFileStream(path);
    if (!f)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size > 0 && size <= kMaxBankFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    if (!ok)
        return std::nullopt;
    return bytes;
}

} // namespace

int32_t Brakmor::getChunk(void** data, bool)
{
    if (!data)
        return 0;
    chunk = writeProgramChunk(owner.readable(), {hidden.values[0], hidden.values[1], hidden.values[2]});
    *data = chunk.data();
    return static_cast<int32_t>(chunk.size());
}

int32_t Brakmor::setChunk(void* data, int32_t byteSize, bool)
{
    if (!data || byteSize <= 0)
        return 0;
    const uint8_t version = *static_cast<const uint8_t*>(data);
    if (version == 1 || version == 2)
        return setLegacyChunk(data, byteSize);
    if (version == 3)
        return setProgramChunk(data, byteSize);
    // A version this program cannot read is not taken.
    return 0;
}

int32_t Brakmor::setLegacyChunk(const void* data, int32_t size)
{
    Steinberg::IPtr<MemoryStream> stream = Steinberg::owned(new MemoryStream(data, size));
    IBStreamer in(stream, Steinberg::kLittleEndian);
    auto parsed = readLegacyChunk(in, true);
    if (!parsed)
        return 0;
    for (size_t i = 0; i < parsed->values.size(); ++i) {
        const auto id = static_cast<int32_t>(i);
        // "Pattern Trigger" would jump to another pattern; "RandomCustom" would scramble one.
        if (id == kPatternTrigger || id == kRandomCustom)
            continue;
        float v = parsed->values[i];
        if (id == kSyncType)
            v *= 0.75f; // three modes then, four now
        setParameter(id, v);
    }
    setParameter(kLegacy, 1.0f);
    owner.change(
        [patterns = std::move(parsed->patterns)](BrakmorSynth& synth) { applyStoredPatterns(synth, patterns, false); });
    return 1;
}

int32_t Brakmor::setProgramChunk(const void* data, int32_t size)
{
    auto parsed = parseProgramChunk(data, size);
    if (!parsed)
        return 0;
    for (size_t i = 0; i < parsed->values.size(); ++i)
        if (static_cast<uint32_t>(i) != kRandomCustom)
            setParameter(static_cast<int32_t>(i), parsed->values[i]);
    owner.change([patterns = std::move(parsed->patterns), flags = parsed->randomFlags](BrakmorSynth& synth) {
        applyStoredPatterns(synth, patterns, true);
        synth.setRandomFlags(flags);
    });
    if (editorPort)
        editorPort->refreshRandomFlags();
    for (int32_t i = 0; i < hidden.count; ++i)
        setHiddenParam(i, parsed->hidden[size_t(i)]);
    return 1;
}

bool Brakmor::readBankFile(const std::string& path)
{
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return false;
    Steinberg::IPtr<MemoryStream> stream = Steinberg::owned(
        new MemoryStream(bytes->data(), Steinberg::TSize(bytes->size())));
    IBStreamer in(stream, Steinberg::kLittleEndian);
    if ((*bytes)[0] > 2) {
        auto state = readProcessorState(in);
        if (!state)
            return false;
        owner.change([patterns = std::move(state->patterns), flags = state->randomFlags](BrakmorSynth& synth) {
            synth.setRandomFlags(flags);
            applyStoredPatterns(synth, patterns, true);
        });
        // "Nb Step" comes with the pattern lengths.
        for (const ParameterValue& p : state->parameters)
            if (p.id != kNbStep)
                setParameter(int32_t(p.id), float(p.value));
        return true;
    }
    auto legacy = readLegacyChunk(in, true);
    if (!legacy)
        return false;
    const auto values = legacyParameters(*legacy, false);
    owner.change(
        [patterns = std::move(legacy->patterns)](BrakmorSynth& synth) { applyStoredPatterns(synth, patterns, false); });
    for (const ParameterValue& p : values)
        setParameter(int32_t(p.id), float(p.value));
    return true;
}

bool Brakmor::readNksfFile(const std::string& path)
{
    if (path.empty())
        return false;
    auto bytes = readNksProgramChunk(path);
    if (!bytes || bytes->empty() || setChunk(bytes->data(), static_cast<int32_t>(bytes->size())) == 0)
        return false;
    updateDisplay();
    return true;
}

bool Brakmor::readFxbFile(const std::string& path)
{
    auto bytes = readFxbChunk(path, BrakmorIdentity::kVst2UniqueId);
    if (!bytes || bytes->empty() || setChunk(bytes->data(), static_cast<int32_t>(bytes->size())) == 0)
        return false;
    updateDisplay();
    return true;
}
