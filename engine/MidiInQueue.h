#pragma once
#include <cstdint>

#include "Relaxed.h"

// One host note for the MIDI In voice; also the element of the keyboard display's list.
struct MidiInEvent {
    static constexpr int32_t kEmpty = 0;
    static constexpr int32_t kNoteOn = 1;
    static constexpr int32_t kNoteOff = 2;

    int32_t type = kEmpty;
    int32_t note = 0;
    int32_t offset = 0;
    int32_t velocity = 0;
};

// The block's host notes (written and read on the audio thread) and their copy for the
// keyboard display, which the user-interface timer sends and empties.
struct MidiInQueue {
    static constexpr int32_t kSlots = 64;

    MidiInEvent events[kSlots];
    int32_t index = 0; // write index while the host side appends, read index while rendering
    MidiInEvent display[kSlots];
    Relaxed<int32_t> displayCount{0};

    // A 65th event in one block overwrites the first.
    void append(const MidiInEvent& e)
    {
        events[index] = e;
        index = index + 1 == kSlots ? 0 : index + 1;
        const int32_t d = displayCount;
        display[d] = e;
        displayCount = d + 1 == kSlots ? 0 : d + 1;
    }

    // End marks after the block's last event: a zero note in the slot at each index.
    void markEnds()
    {
        events[index].note = 0;
        display[displayCount.load()].note = 0;
    }
};
