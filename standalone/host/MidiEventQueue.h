#pragma once
#include <cstdint>

#include "SpscRing.h"

// The MIDI messages waiting for the plug-in's next block. Each producing thread has a ring
// of its own, so that two producers never write the same slot; the audio thread drains them
// in turn. Messages are status | data1 << 8 | data2 << 16.
struct MidiEventQueue {
    static constexpr uint32_t kSlots = 256;
    SpscRing<uint32_t, kSlots> fromMidiInput;
    SpscRing<uint32_t, kSlots> fromUserInterface;
};
