#pragma once
#include "BrakmorSynth.h"

// Tests only: the engine's inner state that no public path reaches. A writable engine gives
// the fields a test plants a fault or a state in; a read-only one (std::as_const) the few a
// test reads because nothing outside shows them. Every other check goes through what the
// engine does.
struct EngineProbe {
// The argument names a member: it cannot stand in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define BRAKMOR_PLANT(name) decltype(BrakmorSynth::name)& name = s.name;
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define BRAKMOR_PLANT_VOICE(name) decltype(BassVoice::Sound::name)& name = s.voice.sound.name;
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define BRAKMOR_READ(name) const decltype(BrakmorSynth::name)& name = s.name;
    struct Plant {
        BrakmorSynth& s;
        // A state no host note reaches (a transposition beyond the keys).
        BRAKMOR_PLANT(arpTranspose)
        // Notes the clock never sends, for the hosts' MIDI output.
        BRAKMOR_PLANT(midiOut)
        // The declick of a distortion switch suppressed, to hear what it does.
        BRAKMOR_PLANT(distoSwitchFlag)
        // Values that are no number, for a set-up to clear.
        BRAKMOR_PLANT(frequency)
        BRAKMOR_PLANT(outputGain)
        BRAKMOR_PLANT(lastOutLeft)
        BRAKMOR_PLANT_VOICE(legacyStage)
        BRAKMOR_PLANT_VOICE(oscPhase)
        BRAKMOR_PLANT_VOICE(slewState)
        BRAKMOR_PLANT_VOICE(voiceEnv)
        BRAKMOR_PLANT_VOICE(voiceFilter)
    };
    struct Read {
        const BrakmorSynth& s;
        // The voice rendered at 44.1 kHz for a lower rate, before it is read back.
        BRAKMOR_READ(workBuffer)
        // Every block started has finished: no replaced pattern is kept for ever.
        BRAKMOR_READ(blocksStarted)
        BRAKMOR_READ(blocksFinished)
    };
#undef BRAKMOR_PLANT
#undef BRAKMOR_PLANT_VOICE
#undef BRAKMOR_READ
};

inline EngineProbe::Plant probe(BrakmorSynth& s)
{
    return EngineProbe::Plant{s};
}

inline EngineProbe::Read probe(const BrakmorSynth& s)
{
    return EngineProbe::Read{s};
}
