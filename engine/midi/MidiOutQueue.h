#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

struct MidiOutEvent {
    static constexpr uint8_t kNoteOn = 0x90;
    static constexpr uint8_t kNoteOff = 0x80;

    uint32_t message = 0;  // status | note << 8 | velocity << 16
    uint32_t reserved = 0; // kAsSent: the note goes out as it is, not transposed
    int32_t offset = 0;
    static constexpr uint32_t kAsSent = 1;

    uint8_t status() const { return message & 0xFF; }
    uint8_t note() const { return (message >> 8) & 0xFF; }
    uint8_t velocity() const { return (message >> 16) & 0xFF; }
};

// The notes the sequencer sends out during one block. Filled on the audio thread and
// emptied by the host side after each block on the same thread.
struct MidiOutQueue {
    static constexpr int32_t kSlots = 255;
    static constexpr int32_t kNotes = 128;

    MidiOutEvent events[kSlots];
    int32_t write = 0;
    int32_t read = 0;
    uint8_t noteIsOn[kNotes] = {};
    uint8_t deferredOff[kNotes] = {};
    uint8_t anyDeferred = 0; // lets a block without a deferred note-off skip the scan
    uint8_t allNotesOff = 0;

    void push(uint8_t status, int32_t note, int32_t velocity, int32_t offset, uint32_t flags = 0)
    {
        if (note < 0 || note >= kNotes)
            return;
        int32_t next = write + 1 == kSlots ? 0 : write + 1;
        if (next == read)
            return;
        velocity = std::clamp(velocity, 0, 127);
        events[write].message = uint32_t(status) | uint32_t(note) << 8 | uint32_t(velocity) << 16;
        events[write].reserved = flags;
        events[write].offset = offset;
        write = next;
        if (flags != MidiOutEvent::kAsSent)
            noteIsOn[note] = status == MidiOutEvent::kNoteOn ? 1 : 0;
    }
    void noteOn(int32_t note, int32_t velocity, int32_t offset) { push(MidiOutEvent::kNoteOn, note, velocity, offset); }
    void noteOff(int32_t note, int32_t offset) { push(MidiOutEvent::kNoteOff, note, 0, offset); }
    // The note-off of a note that went out as sentNote (already transposed); it touches no
    // note-is-on entry, which belong to the untransposed notes.
    void noteOffAsSent(int32_t sentNote, int32_t offset)
    {
        push(MidiOutEvent::kNoteOff, std::clamp(sentNote, 0, kNotes - 1), 0, offset, MidiOutEvent::kAsSent);
    }

    // The note-off of a sliding note goes out at the start of the next block.
    void deferNoteOff(int32_t note)
    {
        deferredOff[note] = 1;
        anyDeferred = 1;
    }
    void sendDeferredOffs(int32_t offset)
    {
        if (!anyDeferred)
            return;
        anyDeferred = 0;
        for (int32_t k = 0; k < kNotes; ++k) {
            if (deferredOff[k]) {
                noteIsOn[k] = 0;
                noteOff(k, offset);
                deferredOff[k] = 0;
            }
        }
    }

    void clear()
    {
        write = 0;
        read = 0;
        std::fill(std::begin(noteIsOn), std::end(noteIsOn), uint8_t(0));
        std::fill(std::begin(deferredOff), std::end(deferredOff), uint8_t(0));
        anyDeferred = 0;
        allNotesOff = 0;
    }

    static int32_t transposeOf(float value)
    {
        if (!(value >= 0.0f))
            value = value < 0.0f ? 0.0f : 0.5f;
        return int32_t(std::ceil(std::min(value, 1.0f) * 48.0f)) - 24;
    }

    // The host side's pass after each block: the all-notes-off request, then every event in
    // order with the output transposition, then the queue is empty again.
    // send(status, note, velocity, offset) receives each event.
    template <class Send>
    void flush(float transposeValue, Send&& send)
    {
        if (allNotesOff) {
            for (int32_t k = 0; k < kNotes; ++k)
                if (noteIsOn[k]) {
                    noteOff(k, 0);
                    noteIsOn[k] = 0;
                }
            allNotesOff = 0;
        }
        int32_t t = transposeOf(transposeValue);
        for (int32_t i = 0; i < write; ++i) {
            const MidiOutEvent& e = events[i];
            const int32_t note = e.reserved == MidiOutEvent::kAsSent ? int32_t(e.note()) : int32_t(e.note()) + t;
            send(e.status(), std::clamp(note, 0, 127), int32_t(e.velocity()), e.offset);
        }
        write = 0;
    }
};
