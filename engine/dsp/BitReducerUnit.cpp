/*
 * Each call captures a fresh sample whenever the running counter is a multiple of hold, and the
 * counter carries that phase across calls.
 */
#include "BitReducerUnit.h"
#include "DistortionParam.h"

void BitReducerUnit::setParam1(double x)
{
    hold = static_cast<int32_t>(1.0f + 24.0f * unitParam(x));
}
void BitReducerUnit::setParam2(double x)
{
    mix = unitParam(x);
}

void BitReducerUnit::process(float* samples, int count)
{
    const double wet = mix;
    for (int i = 0; i < count; ++i) {
        const float v = samples[i];
        // With hold 3, captures land at counter 0, 3, 6 and so on; changing hold leaves the
        // counter as it is, so the phase carries over.
        if (counter % hold == 0)
            held = v;
        samples[i] = static_cast<float>((1.0 - wet) * v + wet * held);
        ++counter;
    }
}
