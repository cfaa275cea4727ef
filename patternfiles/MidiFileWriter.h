#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Collects a format-0 Standard MIDI File of one track in memory.
class MidiFileWriter {
public:
    static constexpr int32_t kTicksPerBeat = 15360;

    MidiFileWriter();

    void writeHeader();
    void writeTrackName(const std::string& name);
    // A tempo that is 0, negative or not a number is taken as 120 BPM.
    void writeTempo(double bpm);
    // Delta in beats since the previous event. Keys and velocities are kept to 0..127;
    // a delta that would go back in time is written as 0 and taken off the next one.
    void writeEvent(uint8_t status, int32_t key, int32_t velocity, double deltaBeats);
    void endTrack();

    const std::vector<uint8_t>& bytes() const { return buffer; }

private:
    void put(uint8_t b) { buffer.push_back(b); }
    void putBigEndian(uint32_t v, int bytes);
    void putVariableLength(uint32_t v);
    void putText(const std::string& text);

    std::vector<uint8_t> buffer;
    int32_t ticksPerBeat = kTicksPerBeat;
    double tickCarry = 0.0;
    double owedBeats = 0.0;
};
