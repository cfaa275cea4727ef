/*
 * Builds a one-track Standard MIDI File in a byte buffer. The constructor writes the header and an
 * MTrk chunk whose length is zero. Event calls append delta-timed bytes. endTrack adds the
 * end-of-track event and patches the real length, so bytes() holds a complete file only after it.
 */
#include "MidiFileWriter.h"

#include <algorithm>
#include <cmath>

#include "StringHelpers.h"

namespace {
// The MThd chunk takes 14 bytes and "MTrk" 4 more, so the length sits at 18 and track data starts
// at 22.
constexpr std::size_t kTrackLengthOffset = 18;
constexpr std::size_t kTrackDataOffset = 22;
constexpr uint32_t kMaxVariableLength = 0x0FFFFFFF; // four bytes of seven bits

uint8_t dataByte(int32_t v)
{
    return static_cast<uint8_t>(std::clamp<int32_t>(v, 0, 127));
}
} // namespace

MidiFileWriter::MidiFileWriter()
{
    buffer.reserve(512);
    writeHeader();
    putText("MTrk");
    putBigEndian(0, 4);
}

void MidiFileWriter::writeHeader()
{
    putText("MThd");
    putBigEndian(6, 4);
    putBigEndian(0, 2);
    putBigEndian(1, 2);
    putBigEndian(static_cast<uint32_t>(ticksPerBeat), 2);
}

void MidiFileWriter::writeTrackName(const std::string& name)
{
    const std::string text = cutUtf8(name, 127);
    put(0);
    put(0xFF);
    put(0x03);
    // The length counts the name plus the zero byte written after it.
    putVariableLength(static_cast<uint32_t>(text.size() + 1));
    putText(text);
    put(0);
}

void MidiFileWriter::writeTempo(double bpm)
{
    if (!std::isfinite(bpm) || bpm <= 0.0)
        bpm = 120.0;
    // Microseconds per quarter: 120 BPM gives 500000, clamped to the three bytes the event holds.
    const double micros = std::trunc(60000000.0 / bpm);
    const uint32_t perQuarter = static_cast<uint32_t>(std::clamp(micros, 1.0, double(0xFFFFFF)));
    put(0);
    put(0xFF);
    put(0x51);
    put(0x03);
    putBigEndian(perQuarter, 3);
}

void MidiFileWriter::writeEvent(uint8_t status, int32_t key, int32_t velocity, double deltaBeats)
{
    if (!std::isfinite(deltaBeats))
        deltaBeats = 0.0;
    // A delta that went back is owed and taken off this one: -0.1 then 0.25 writes 0, then 0.15.
    deltaBeats -= owedBeats;
    owedBeats = 0.0;
    if (deltaBeats < 0.0) {
        owedBeats = -deltaBeats;
        deltaBeats = 0.0;
    }
    const double exact = ticksPerBeat * deltaBeats;
    double ticks = std::trunc(exact);
    // Truncated fractions add up, and a tick is added once they exceed one, so rounding never
    // drifts far from the exact time.
    tickCarry += exact - ticks;
    if (tickCarry > 1.0) {
        ticks += 1.0;
        tickCarry -= 1.0;
    }
    putVariableLength(static_cast<uint32_t>(std::min(ticks, double(kMaxVariableLength))));
    put(status);
    put(dataByte(key));
    put(dataByte(velocity));
}

void MidiFileWriter::endTrack()
{
    put(0);
    put(0xFF);
    put(0x2F);
    put(0);
    const uint32_t length = static_cast<uint32_t>(buffer.size() - kTrackDataOffset);
    for (int i = 0; i < 4; ++i)
        buffer[kTrackLengthOffset + i] = static_cast<uint8_t>(length >> (8 * (3 - i)));
}

void MidiFileWriter::putBigEndian(uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        put(static_cast<uint8_t>(v >> (8 * i)));
}

void MidiFileWriter::putVariableLength(uint32_t v)
{
    v = std::min(v, kMaxVariableLength);
    uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    // Groups go out most significant first, each but the last with its top bit set: 200 gives 0x81
    // 0x48.
    while (n > 1)
        put(groups[--n] | 0x80);
    put(groups[0]);
}

void MidiFileWriter::putText(const std::string& text)
{
    buffer.insert(buffer.end(), text.begin(), text.end());
}
