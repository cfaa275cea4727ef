#include "DelayLine.h"
#include <algorithm>

DelayLine::DelayLine()
{
    reset(kMinCapacity - 1, 22050);
}

void DelayLine::reset(int maxLength, int length)
{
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

void DelayLine::setTargetLength(int n)
{
    target = std::clamp(n, 1, mask);
    targetReadCounter = ((writeCounter & mask) + mask + 1 - target) & mask;
    // Judged against where the read position really is, so a length that changes again
    // during a catch-up turns the catch-up round instead of jumping.
    speed = target < distance() ? 1.5 : 0.5;
}

void DelayLine::clear()
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
}

void DelayLine::startWriteFade()
{
    writeRamp.start(0.0f, 0.0f);
    writeRamp.position = 0;
}
