/*
 * Gives SavedState one 16-step pattern per bank slot up front, so copyStateTo can fill it with
 * plain assignments. savedState is the allocating call that makes a fresh copy and fills it.
 */
#include "SavedState.h"

#include "BrakmorSynth.h"

SavedState::SavedState()
{
    patterns.reserve(PatternBank::kCount);
    for (int32_t i = 0; i < PatternBank::kCount; ++i)
        patterns.emplace_back(16);
}

// Plain copies into room made beforehand: this may run on the audio thread.
void BrakmorSynth::copyStateTo(SavedState& to) const noexcept
{
    // Each parameter is read through getParameter, as the engine reports it.
    for (uint32_t id = 0; id < kNumParams; ++id)
        to.parameters[id] = getParameter(id);
    for (int32_t i = 0; i < PatternBank::kCount; ++i) {
        const Pattern* from = bank->getPattern(i);
        Pattern* into = to.patternAt(i);
        if (!from || !into)
            continue;
        into->length = from->length;
        // Steps are assigned as a whole, including those past the length.
        into->steps = from->steps;
        // Cut to kNameCapacity characters so the copy stays within the room the saved pattern was
        // given.
        into->name.assign(from->name, 0, Pattern::kNameCapacity);
    }
    to.currentIndex = currentIndex.load();
    to.randomFlags = randomFlags.load();
    to.transportTempo = transport.tempo;
    to.internalTempo = internalTempo.load();
    to.grooveOffset = grooveOffset;
}

SavedState BrakmorSynth::savedState() const
{
    SavedState state;
    copyStateTo(state);
    return state;
}
