#include "BrakmorSynth.h"

// What the user-interface side reads of an engine the audio thread owns: a state save, the
// pattern exports, the editor's display. Plain copies into room made beforehand.
void BrakmorSynth::copyStateTo(BrakmorSynth& to) const noexcept
{
    for (uint32_t id = 0; id < kNumParams; ++id)
        to.param[id] = param[id].load();
    for (int32_t i = 0; i < PatternBank::kCount; ++i) {
        const Pattern* from = bank->getPattern(i);
        Pattern* into = to.bank->getPattern(i);
        if (!from || !into)
            continue;
        into->length = from->length;
        into->steps = from->steps;
        into->name.assign(from->name, 0, Pattern::kNameCapacity);
    }
    to.currentIndex = currentIndex.load();
    to.requestedIndex.store(requestedIndex.load(std::memory_order_relaxed), std::memory_order_relaxed);
    clock.copyShownStateTo(to.clock);
    to.syncType = syncType.load();
    to.patternSync = patternSync.load();
    to.internalTempo = internalTempo.load();
    to.lastHostTempo = lastHostTempo.load();
    to.samplesPerBeat = samplesPerBeat.load();
    to.randomFlags = randomFlags.load();
    to.distoType = distoType.load();
    to.wavetableFlag = wavetableFlag;
    to.presonus = presonus.load();
    to.transport = transport;
    to.grooveOffset = grooveOffset;
    to.sampleRate = sampleRate;
}
