#pragma once
#include "FadeRamp.h"
#include <vector>

// One channel of the delay: a power-of-two ring written once and read once per sample.
// A new length is reached by reading 1.5 or 0.5 times as fast until the distance to the
// write position matches it; the final jump onto the exact position is crossfaded.
class DelayLine {
public:
    static constexpr int kMinCapacity = 131072;

    DelayLine();

    // Makes room for lengths up to maxLength (never below kMinCapacity - 1) and starts
    // over: silent ring, the given length reached at once. Allocates: not for the audio path.
    void reset(int maxLength, int length);
    int maxLength() const { return mask; }

    void setTargetLength(int n);
    void write(float v);
    float read();
    void clear();
    void startWriteFade(); // the input fades into the line from 0

    // A stretch where read and write only step on: no catch-up, no ramp. For it the caller
    // reads at (readIndex() + i) & mask and writes at (writeIndex() + i) & mask, then calls
    // skip with the stretch's length; the same as that many read and write calls.
    bool steady() const { return speed == 1.0 && !readRamp.isRunning() && !writeRamp.isRunning(); }
    float* samples() { return buffer.data(); }
    int readIndex() const { return static_cast<int>(readPos) & mask; }
    int writeIndex() const { return writeCounter & mask; }
    void skip(int n);

    int currentLength() const { return current; }
    double readSpeed() const { return speed; }

private:
    int distance() const; // samples between the write and the read position

    std::vector<float> buffer;
    int mask = kMinCapacity - 1;
    int current = 22050;
    int target = 22050;
    int writeCounter = 0;
    double readPos = 0.0;
    double speed = 1.0;
    int targetReadCounter = 0;
    FadeRamp readRamp{44100.0, 10.0, 1};
    FadeRamp writeRamp{44100.0, 10.0, 1};
};

// Inline: both run every sample.
inline int DelayLine::distance() const
{
    return ((writeCounter & mask) - static_cast<int>(readPos)) & mask;
}

inline void DelayLine::write(float v)
{
    writeCounter &= mask;
    if (writeRamp.isRunning()) {
        float unused = 0.0f;
        writeRamp.apply(v, unused);
    }
    buffer[static_cast<size_t>(writeCounter)] = v;
    ++writeCounter;
}

inline float DelayLine::read()
{
    targetReadCounter &= mask;
    const int at = static_cast<int>(readPos) & mask;
    float out = buffer[static_cast<size_t>(at)];
    const int dist = distance();
    if ((speed < 1.0 && dist >= target) || (speed > 1.0 && dist <= target)) {
        readRamp.start(out, 0.0f);
        readRamp.position = 0;
        speed = 1.0;
        readPos = targetReadCounter;
        current = target;
    }
    if (readRamp.isRunning()) {
        float unused = 0.0f;
        readRamp.apply(out, unused);
    }
    readPos += speed;
    if (readPos >= mask + 1)
        readPos -= mask + 1; // keeps the fraction
    ++targetReadCounter;
    return out;
}

inline void DelayLine::skip(int n)
{
    if (n <= 0)
        return;
    writeCounter = ((writeCounter + n - 1) & mask) + 1;
    targetReadCounter = ((targetReadCounter + n - 1) & mask) + 1;
    readPos += n; // exact: the position only ever moves in halves
    if (readPos >= mask + 1)
        readPos -= mask + 1;
}
