/*
 * Default processor behaviour shared by effects: arrangements are copied onto the existing audio
 * buses, only 32-bit samples are accepted, and setupProcessing keeps the accepted setup for
 * subclasses to read. Latency is zero and the tail is kNoTail, while setProcessing and process
 * answer kNotImplemented until a subclass overrides them.
 */
#include "AudioEffect.h"

namespace Steinberg::Vst {

AudioEffect::AudioEffect() = default;

AudioEffect::~AudioEffect() = default;

tresult AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts)
{
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    // Asking for more arrangements than there are buses is refused rather than invalid; asking for
    // fewer leaves the rest untouched, e.g. one input arrangement with two input buses sets only
    // bus 0.
    if (numIns > static_cast<int32>(audioInputs.size()) || numOuts > static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    for (int32 i = 0; i < numIns; ++i)
        getAudioInput(i)->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        getAudioOutput(i)->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    // Any direction other than kInput or kOutput leaves bus null and so yields kInvalidArgument.
    AudioBus* bus = dir == kInput ? getAudioInput(index) : dir == kOutput ? getAudioOutput(index) : nullptr;
    if (!bus)
        return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult AudioEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 AudioEffect::getLatencySamples()
{
    return 0;
}

tresult AudioEffect::setupProcessing(ProcessSetup& setup)
{
    // A rejected sample size leaves the earlier setup in place.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult AudioEffect::setProcessing(TBool)
{
    return kNotImplemented;
}

tresult AudioEffect::process(ProcessData&)
{
    return kNotImplemented;
}

uint32 AudioEffect::getTailSamples()
{
    return kNoTail;
}

uint32 AudioEffect::getProcessContextRequirements()
{
    return processContextRequirements;
}

} // namespace Steinberg::Vst
