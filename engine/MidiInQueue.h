#pragma once
#include <cstdint>

#include "SpscRing.h"

// One incoming note for the direct voice; also the element of the keyboard-display
// message.
struct MidiInEvent {
    static constexpr int32_t kEmpty = 0;
    static constexpr int32_t kNoteOn = 1;
    static constexpr int32_t kNoteOff = 2;

    int32_t type = kEmpty;
    int32_t note = 0;
    int32_t offset = 0; // sample within the block
    int32_t velocity = 0;
};

// The host's notes of one block, appended before the block and played by the render.
// Both sides run on the audio thread. The queue is emptied at the end of every block, so
// a block never sees an earlier block's notes.
struct MidiInQueue {
    static constexpr int32_t kSlots = 64;

    MidiInEvent events[kSlots];
    int32_t count = 0; // events appended in this block
    int32_t read = 0;  // next event the render plays

    // Events beyond the capacity are dropped: overwriting an early one could lose a
    // note-off and leave a key stuck.
    bool append(const MidiInEvent& e)
    {
        if (count >= kSlots)
            return false;
        events[count++] = e;
        return true;
    }

    // The next event due at or before sample i, or none. An event with an offset before
    // the block or out of order plays as soon as its turn comes, so it never holds back
    // the events behind it.
    const MidiInEvent* due(int32_t i)
    {
        if (read >= count || events[read].offset > i)
            return nullptr;
        return &events[read++];
    }

    // The next unplayed event whatever its offset (the end of the block flushes them).
    const MidiInEvent* next()
    {
        return read < count ? &events[read++] : nullptr;
    }

    void clear()
    {
        for (MidiInEvent& e : events)
            e = MidiInEvent{};
        count = 0;
        read = 0;
    }
};

// The copy of the host's notes for the editor's keyboard display: written on the audio
// thread, drained by the user-interface timer.
using MidiInDisplayRing = SpscRing<MidiInEvent, 128>;
