#pragma once
#include <cstdint>

#include "rt/SpscRing.h"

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
    static constexpr int32_t kKeys = 128;

    MidiInEvent events[kSlots];
    int32_t count = 0; // events appended in this block
    int32_t read = 0;  // next event the render plays
    // Note-offs that found the queue full, by key: played at the end of the block, after
    // everything queued, so no key is left down.
    uint8_t lateOff[kKeys] = {};
    bool anyLate = false; // most blocks have none: no scan, nothing to clear
    int32_t lateScan = 0;
    MidiInEvent late;

    // A note-on beyond the capacity is dropped; a note-off never is.
    bool append(const MidiInEvent& e)
    {
        if (count < kSlots) {
            events[count++] = e;
            return true;
        }
        if (e.type != MidiInEvent::kNoteOff || e.note < 0 || e.note >= kKeys)
            return false;
        lateOff[e.note] = 1;
        anyLate = true;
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
        if (read < count)
            return &events[read++];
        while (anyLate && lateScan < kKeys) {
            const int32_t k = lateScan++;
            if (lateOff[k]) {
                lateOff[k] = 0;
                late = MidiInEvent{MidiInEvent::kNoteOff, k, count > 0 ? events[count - 1].offset : 0, 0};
                return &late;
            }
        }
        return nullptr;
    }

    // The slots beyond count are never read, so they keep their old contents.
    void clear()
    {
        if (anyLate) {
            for (uint8_t& k : lateOff)
                k = 0;
            anyLate = false;
        }
        count = 0;
        read = 0;
        lateScan = 0;
    }
};

// The copy of the host's notes for the editor's keyboard display: written on the audio
// thread, drained by the user-interface timer.
using MidiInDisplayRing = SpscRing<MidiInEvent, 128>;
