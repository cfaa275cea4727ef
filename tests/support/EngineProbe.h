#pragma once
#include "BrakmorSynth.h"

// Tests only: the engine's inner state that no host side reads or writes, for the tests
// that must see it or plant a fault in it. probe(synth).field is the engine's own field.
struct EngineProbe {
    BrakmorSynth& s;
// The argument names a member: it cannot stand in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define BRAKMOR_PROBE(name) decltype(BrakmorSynth::name)& name = s.name;
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define BRAKMOR_PROBE_VOICE(name) decltype(BassVoice::name)& name = s.voice.name;
    BRAKMOR_PROBE_VOICE(accentEnv)
    BRAKMOR_PROBE(arpTranspose)
    BRAKMOR_PROBE(bitReducer)
    BRAKMOR_PROBE(blocksFinished)
    BRAKMOR_PROBE(blocksStarted)
    BRAKMOR_PROBE(clearPlayingStepRequest)
    BRAKMOR_PROBE(clipboard)
    BRAKMOR_PROBE(delay)
    BRAKMOR_PROBE(distoSwitchFlag)
    BRAKMOR_PROBE(distoType)
    BRAKMOR_PROBE(distortionChanged)
    BRAKMOR_PROBE(frequency)
    BRAKMOR_PROBE_VOICE(glideFactor)
    BRAKMOR_PROBE(glideLength)
    BRAKMOR_PROBE(grooveOffset)
    BRAKMOR_PROBE(internalTempo)
    BRAKMOR_PROBE(keyboardNotes)
    BRAKMOR_PROBE(lastDistortedSample)
    BRAKMOR_PROBE(lastOutLeft)
    BRAKMOR_PROBE_VOICE(legacyStage)
    BRAKMOR_PROBE(midiIn)
    BRAKMOR_PROBE(midiInDisplay)
    BRAKMOR_PROBE(midiOut)
    BRAKMOR_PROBE(midiVoice)
    BRAKMOR_PROBE(nobypassdetect)
    BRAKMOR_PROBE(onThreshold)
    BRAKMOR_PROBE_VOICE(oscPhase)
    BRAKMOR_PROBE(outputGain)
    BRAKMOR_PROBE(patternChanged)
    BRAKMOR_PROBE(patternSync)
    BRAKMOR_PROBE(patternTriggerNote)
    BRAKMOR_PROBE(pitchBendFactor)
    BRAKMOR_PROBE(playFlag)
    BRAKMOR_PROBE(quantum)
    BRAKMOR_PROBE(recordKeys)
    BRAKMOR_PROBE(requestPending)
    BRAKMOR_PROBE(samplesPerBeat)
    BRAKMOR_PROBE(samplesPerStep)
    BRAKMOR_PROBE(sentTranspose)
    BRAKMOR_PROBE_VOICE(slewState)
    BRAKMOR_PROBE(stepPositionsDirty)
    BRAKMOR_PROBE(stopFlag)
    BRAKMOR_PROBE(syncType)
    BRAKMOR_PROBE(uiNotes)
    BRAKMOR_PROBE(ultracrunch)
    BRAKMOR_PROBE_VOICE(voiceEnv)
    BRAKMOR_PROBE_VOICE(voiceFilter)
    BRAKMOR_PROBE_VOICE(wavetables)
    BRAKMOR_PROBE(workBuffer)
#undef BRAKMOR_PROBE
#undef BRAKMOR_PROBE_VOICE
};

inline EngineProbe probe(BrakmorSynth& s)
{
    return EngineProbe{s};
}

// For a test that holds the engine read-only: it still only reads.
inline EngineProbe probe(const BrakmorSynth& s)
{
    return EngineProbe{const_cast<BrakmorSynth&>(s)};
}
