// The processor's file and chunk readings: bank files, older chunks and NKS presets.
#include "Brakmor.h"

#include "IMessage.h"
#include "LegacyChunk.h"
#include "MessagePayloads.h"
#include "NksPreset.h"
#include "ProcessorStateStream.h"
#include "ProgramChunk.h"

namespace Steinberg::Vst {

// Reads an older chunk as little-endian, marks it legacy and prepares the state before anything
// reaches the engine. The queued lambda captures a shared pointer, so the prepared state lives as
// long as the command waits in change. A null stream or an unreadable chunk returns kResultFalse
// and leaves the engine untouched.
tresult Brakmor::loadLegacyChunk(IBStream* stream)
{
    if (!stream)
        return kResultFalse;
    IBStreamer in(stream, kLittleEndian);
    auto chunk = readLegacyChunk(in);
    if (!chunk)
        return kResultFalse;
    ComponentStateData data;
    data.legacy = true;
    data.chunk = std::move(*chunk);
    auto ready = std::make_shared<const PreparedState>(prepareState(std::move(data), false));
    change([ready](BrakmorSynth& synth) { applyPreparedState(synth, *ready); });
    return kResultOk;
}

// Takes the program chunk out of the NKS file and sends it down the same path as a host chunk. It
// returns false when either the extraction or the parse fails.
bool Brakmor::readNksfFile(const std::string& path)
{
    const auto bytes = readNksProgramChunk(path);
    return bytes && setChunkData(bytes->data(), static_cast<int32>(bytes->size()));
}

namespace {

// The chunk goes to the engine; the parameters it leaves go on to the controller.
class ProgramChunkCommand final : public EngineCommand {
public:
    // apply does no more than store the parameter values the chunk left on the engine. finish
    // packs whatever values apply stored into a BinaryMessage under UpdateControllerParams and
    // sends it from the processor.
    ProgramChunkCommand(Brakmor& to, ProgramChunkData data) : processor(to), chunk(std::move(data)) {}
    void apply(BrakmorSynth& synth) noexcept override { values = applyProgramChunk(synth, chunk); }
    void finish() override
    {
        IPtr<IMessage> message = owned(processor.allocateMessage());
        // With no message the stored values are dropped and the controller keeps its old
        // parameters.
        if (!message)
            return;
        message->setMessageID("BinaryMessage");
        const auto bytes = encodeControllerParamsMessage(values);
        if (IAttributeList* attributes = message->getAttributes())
            attributes->setBinary("UpdateControllerParams", bytes.data(), static_cast<uint32>(bytes.size()));
        processor.sendMessage(message);
    }

private:
    Brakmor& processor;
    ProgramChunkData chunk;
    ControllerParamsMessage values;
};

} // namespace

// Parsing happens here, before any command is queued, so a malformed chunk returns false and the
// engine never sees it.
bool Brakmor::setChunkData(const void* data, int32 size)
{
    auto chunk = parseProgramChunk(data, size);
    if (!chunk)
        return false;
    change(std::unique_ptr<EngineCommand>(new ProgramChunkCommand(*this, std::move(*chunk))));
    return true;
}

bool Brakmor::exportBankFile(const std::string& path)
{
    return saveBankFile(path, readable());
}

// Uses the same route as the legacy chunk, except that readBankFile already yields a prepared
// state.
bool Brakmor::importBankFile(const std::string& path)
{
    auto state = readBankFile(path);
    if (!state)
        return false;
    auto ready = std::make_shared<const PreparedState>(std::move(*state));
    change([ready](BrakmorSynth& synth) { applyPreparedState(synth, *ready); });
    return true;
}

} // namespace Steinberg::Vst
