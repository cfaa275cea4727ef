#pragma once
// A component state as the host hands it: a version-3 state, or a "VstW" header in front of
// an older chunk. The processor and the controller read it with the same parser, so they
// accept and refuse the same bytes.
#include <string>

#include "LegacyChunk.h"
#include "ProcessorState.h"

struct ComponentStateData {
    bool legacy = false; // a "VstW" state: chunk holds it
    ProcessorStateData current;
    LegacyChunkData chunk;
};

// Reads from where the stream stands on entry; nothing when any check fails.
std::optional<ComponentStateData> readComponentState(Steinberg::IBStream* stream);

// The processor's side: patterns, flags and parameters.
void applyComponentState(BrakmorSynth& synth, const ComponentStateData& state);

// A state read and checked beforehand, applied later without allocating (by the audio
// thread when it owns the engine).
struct PreparedState {
    ComponentStateData data;
    bool fromVstState = true;                 // how an older chunk's parameters are read
    std::vector<ParameterValue> legacyValues; // an older chunk's parameters, worked out
};
PreparedState prepareState(ComponentStateData data, bool fromVstState);
void applyPreparedState(BrakmorSynth& synth, const PreparedState& state);
// The reading half of loadBankFile.
std::optional<PreparedState> readBankFile(const std::string& path);
// The controller's side: the parameter values it sets, in order.
std::vector<ParameterValue> controllerParameters(const ComponentStateData& state);

// The processor's getState and setState: false for no stream, a failed write, or a refused
// state (which changes nothing).
bool saveComponentState(const SavedState& state, Steinberg::IBStream* stream);
bool loadComponentState(BrakmorSynth& synth, Steinberg::IBStream* stream);

// The "b303" export: the state written to a temporary file beside path, renamed over path
// only when every byte went out. False when anything failed (no file is left behind).
bool saveBankFile(const std::string& path, const SavedState& state, bool delaySyncAsSwitch = true);
// "ImportBank": a file whose first byte is below 3 is an older chunk, any other a component
// state. False when the file does not open or is refused (nothing changes then).
bool loadBankFile(const std::string& path, BrakmorSynth& synth);
