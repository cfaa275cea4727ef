/*
 * Holds a circular delay whose buffer size is a power of two, indexed through mask. A new target
 * length is reached by reading at speed 1.5 or 0.5 until the read-to-write distance passes the
 * target. The read position then snaps to its target and a ramp smooths the jump. After
 * startWriteFade, write runs its own ramp over incoming samples.
 */
#include "DelayLine.h"
#include <algorithm>

DelayLine::DelayLine() { reset(kMinCapacity - 1, 22050); }

void DelayLine::reset(int maxLength, int length)
{
    // Picks the smallest power of two above maxLength, at least kMinCapacity and at most 2^30. For
    // example, maxLength 1000 with a smaller minimum gives 1024 and mask 1023.
    int size = kMinCapacity;
    while (size - 1 < maxLength && size < (1 << 30))
        size <<= 1;
    buffer.assign(static_cast<size_t>(size), 0.0f);
    mask = size - 1;
    current = target = std::clamp(length, 1, mask);
    writeCounter = 0;
    // The first echo lands exactly `current` samples after its input.
    targetReadCounter = (size - current) & mask;
    readPos = targetReadCounter;
    speed = 1.0;
    readRamp.position = readRamp.size;
    writeRamp.position = writeRamp.size;
}

int DelayLine::distance() const
{
    // Masked so wraparound works: write 5, read 1021 and mask 1023 give 8.
    return ((writeCounter & mask) - static_cast<int>(readPos)) & mask;
}

void DelayLine::setTargetLength(int n)
{
    target = std::clamp(n, 1, mask);
    targetReadCounter = ((writeCounter & mask) + mask + 1 - target) & mask;
    // Judged against where the read position really is, so a length that changes again
    // during a catch-up turns the catch-up round instead of jumping.
    speed = target < distance() ? 1.5 : 0.5;
}

void DelayLine::write(float v)
{
    writeCounter &= mask;
    if (writeRamp.isRunning()) {
        float unused = 0.0f;
        writeRamp.apply(v, unused);
    }
    buffer[static_cast<size_t>(writeCounter)] = v;
    ++writeCounter;
}

float DelayLine::read()
{
    targetReadCounter &= mask;
    const int at = static_cast<int>(readPos) & mask;
    float out = buffer[static_cast<size_t>(at)];
    const int dist = distance();
    // Reaching or crossing the target from either side ends the catch-up.
    if ((speed < 1.0 && dist >= target) || (speed > 1.0 && dist <= target)) {
        // The ramp starts at the last sample read, so the jump in readPos is smoothed.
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

void DelayLine::clear() { std::fill(buffer.begin(), buffer.end(), 0.0f); }

void DelayLine::startWriteFade()
{
    writeRamp.start(0.0f, 0.0f);
    writeRamp.position = 0;
}
