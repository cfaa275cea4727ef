#pragma once
// A VstEvents list of MIDI events laid out as a host lays it out: the list head with one
// pointer per event in one block (room for at least the two the declared struct holds), and
// 32-byte records. Nothing moves after construction, so a test can hand the same list to the
// plug-in block after block without allocating, changing the records in between.
#include "Vst2Abi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class Vst2MidiList {
public:
    // The list ends in an array of pointers to the records, as hosts lay it out.
    explicit Vst2MidiList(std::size_t count)
        // NOLINTNEXTLINE(bugprone-sizeof-expression)
        : records(count), block(offsetof(VstEvents, events) + sizeof(VstEvent*) * std::max<std::size_t>(count, 2), 0)
    {
        VstEvents* head = vstEvents();
        head->numEvents = static_cast<int32_t>(count);
        for (std::size_t i = 0; i < count; ++i) {
            records[i].type = kVstMidiType;
            records[i].byteSize = sizeof(VstMidiEvent);
            head->events[i] = reinterpret_cast<VstEvent*>(&records[i]);
        }
    }
    Vst2MidiList(const Vst2MidiList&) = delete;
    Vst2MidiList& operator=(const Vst2MidiList&) = delete;

    void set(std::size_t i, uint8_t status, uint8_t data1, uint8_t data2 = 0, int32_t deltaFrames = 0)
    {
        VstMidiEvent& m = records[i];
        m.deltaFrames = deltaFrames;
        m.midiData[0] = static_cast<char>(status);
        m.midiData[1] = static_cast<char>(data1);
        m.midiData[2] = static_cast<char>(data2);
    }

    // What effProcessEvents takes.
    VstEvents* vstEvents() { return reinterpret_cast<VstEvents*>(block.data()); }

private:
    std::vector<VstMidiEvent> records;
    std::vector<char> block;
};
