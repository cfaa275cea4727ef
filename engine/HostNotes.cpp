#include "BrakmorSynth.h"

// The arpeggio keys and the pattern recording are still to come; MIDI In queueing and the
// pattern trigger below key 32 are in place.
void BrakmorSynth::noteOn(int32_t note, int32_t velocity, int32_t offset)
{
    if (note < 0 || note > 127)
        return;
    const int32_t mode = syncType;
    if (mode == kMidiIn)
        midiIn.append({MidiInEvent::kNoteOn, note, offset, velocity});
    else if ((mode == kHostSync || mode == kArp) && note < 32)
        patternTriggerNote = note;
}

void BrakmorSynth::noteOff(int32_t note, int32_t velocity, int32_t offset)
{
    if (note < 0 || note > 127)
        return;
    if (syncType == kMidiIn)
        midiIn.append({MidiInEvent::kNoteOff, note, offset, velocity});
}

void BrakmorSynth::recordHeldKeys() {}
