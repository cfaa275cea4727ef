#pragma once
// The VST3 audio processor: owns the engine of one plug-in instance and turns every
// process call into engine calls.
#include "AudioEffect.h"
#include "BrakmorSynth.h"
#include "EngineCommands.h"
#include "EditorCommands.h"
#include "EngineOwner.h"
#include "Timer.h"

#include <cmath>
#include <memory>
#include <string>

namespace Steinberg::Vst {

class Brakmor : public AudioEffect, public ITimerCallback {
public:
    Brakmor();
    ~Brakmor() override;

    static FUnknown* createInstance(void* context);

    // IPluginBase
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IComponent
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    // IAudioProcessor
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult process(ProcessData& data) override;

    // IProcessContextRequirements
    uint32 getProcessContextRequirements() override;

    // IConnectionPoint: the commands of the controller and the editor (ProcessorMessages.cpp).
    tresult notify(IMessage* message) override;
    tresult handleMessage(IMessage* message);

    // ITimerCallback: every 10 ms on the user-interface thread.
    void onTimer(Timer* timer) override;
    // afterGap: the first tick after the timer stood still (or its first ever).
    void tick(bool afterGap = false);
    void sendPatternData();
    void deliverPatternData(const PatternMessage& message);
    void sendPlayStop(bool started);
    // The host's play state and tempo, as the output parameters carry them, for hosts that
    // take no output parameter changes.
    void sendHostTransport();
    // The values the sound starts with, for a controller that the host never hands the state.
    void sendStartValues();

    // Bank files, older chunks and NKS presets (ProcessorStateIO.cpp).
    tresult loadLegacyChunk(IBStream* stream);
    // False when the file or chunk was refused; nothing changed then.
    bool readNksfFile(const std::string& path);
    bool setChunkData(const void* data, int32 size);
    // "b303": false when the file could not be written completely.
    bool exportBankFile(const std::string& path);
    // "ImportBank": false when the file did not open or was refused.
    bool importBankFile(const std::string& path);

    // One thread writes the engine at a time (EngineOwner): while active, a change asked
    // here is applied by the audio thread at the start of its next block.
    template <class Apply>
    void change(Apply apply)
    {
        owner.change(std::move(apply));
    }
    void change(std::unique_ptr<EngineCommand> command) { owner.change(std::move(command)); }
    SavedState& readable() { return owner.readable(); }
    void settle() { owner.settle(); }
    bool isActive() const { return owner.isActive(); }
    EngineOwner& getOwner() { return owner; }

    BrakmorSynth& getEngine() { return *engine; }
    const ProcessSetup& getProcessSetup() const { return processSetup; }

    OBJ_METHODS(Brakmor, AudioEffect)

    // Longest block the engine is prepared for; longer host blocks are rendered in parts.
    static constexpr int32 kMaxEngineBlock = 8192;

private:
    void readTransport(const ProcessContext& context);
    void readParameterChanges(IParameterChanges& changes);
    void readEvents(IEventList& events);
    void render(AudioBusBuffers& bus, int32 numSamples);
    void writeOutputParameters(IParameterChanges& changes);
    void sendMidiOut(IEventList* events);

    void writeSilence(ProcessData& data);
    void sendNews();
    void sendCurrentState();
    void sendDistortion();

    BrakmorSynth* engine;
    Timer* timer;
    EngineOwner owner;
    EditorCommands::PatternDataRequest patternData{[this](const PatternMessage& m) { deliverPatternData(m); }};
    bool askPreSonusPending = true;
    bool startValuesPending = true;
    bool prepared = false; // the engine has buffers only after the first activation
    // Written by the audio thread: the last rendered block came without output parameter changes.
    Relaxed<uint8_t> noOutputChanges{0};
    // HostPlaying, InternalPlaying, HostTempo as last sent by the timer; NaN = never.
    double sentTransport[3] = {std::nan(""), std::nan(""), std::nan("")};
};

} // namespace Steinberg::Vst
