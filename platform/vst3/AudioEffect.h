/*
 * Base for audio processors built on Component. It adds the processor and context-requirement
 * interfaces, and keeps the last accepted processing setup and the context flags that subclasses
 * set. The macros answer queries for those two interfaces with this object and pass reference
 * counting and every other interface on to Component.
 */
#pragma once
// Base of an audio processor: processing set-up, arrangements and context requirements.
#include "Component.h"
#include "IAudioProcessor.h"

namespace Steinberg::Vst {

class AudioEffect : public Component, public IAudioProcessor, public IProcessContextRequirements {
public:
    AudioEffect();
    ~AudioEffect() override;

    // IAudioProcessor
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 getLatencySamples() override;
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    tresult process(ProcessData& data) override;
    uint32 getTailSamples() override;

    // IProcessContextRequirements
    uint32 getProcessContextRequirements() override;

    OBJ_METHODS(AudioEffect, Component)
    REFCOUNT_METHODS(Component)
    DEFINE_INTERFACES
    DEF_INTERFACE(IAudioProcessor)
    DEF_INTERFACE(IProcessContextRequirements)
    END_DEFINE_INTERFACES(Component)

protected:
    // Used until setupProcessing accepts a setup: realtime, 32-bit, 1024-sample blocks at 44100
    // Hz.
    ProcessSetup processSetup{kRealtime, kSample32, 1024, 44100.0};
    uint32 processContextRequirements = 0;
};

} // namespace Steinberg::Vst
