// The processor's file and chunk readings: bank files, older chunks and NKS presets.
#include "Brakmor.h"

#include "IMessage.h"
#include "LegacyChunk.h"
#include "MessagePayloads.h"
#include "NksPreset.h"
#include "ProcessorStateStream.h"
#include "ProgramChunk.h"

namespace Steinberg::Vst {

tresult Brakmor::loadLegacyChunk(IBStream* stream)
{
    if (!stream)
        return kResultFalse;
    IBStreamer in(stream, kLittleEndian);
    const auto chunk = readLegacyChunk(in);
    if (!chunk)
        return kResultFalse;
    applyLegacyChunk(*engine, *chunk, false);
    return kResultOk;
}

void Brakmor::readNksfFile(const std::string& path)
{
    const auto bytes = readNksProgramChunk(path);
    if (bytes)
        setChunkData(bytes->data(), static_cast<int32>(bytes->size()));
}

void Brakmor::setChunkData(const void* data, int32 size)
{
    const auto chunk = parseProgramChunk(data, size);
    if (!chunk)
        return;
    const ControllerParamsMessage values = applyProgramChunk(*engine, *chunk);
    IPtr<IMessage> message = owned(allocateMessage());
    if (!message)
        return;
    message->setMessageID("BinaryMessage");
    const auto bytes = encodeControllerParamsMessage(values);
    if (IAttributeList* attributes = message->getAttributes())
        attributes->setBinary("UpdateControllerParams", bytes.data(), static_cast<uint32>(bytes.size()));
    sendMessage(message);
}

bool Brakmor::exportBankFile(const std::string& path)
{
    return saveBankFile(path, *engine);
}

bool Brakmor::importBankFile(const std::string& path)
{
    return loadBankFile(path, *engine);
}

} // namespace Steinberg::Vst
