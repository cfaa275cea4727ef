#pragma once
#include <cstdint>

// Sample-and-hold decimator with a dry/wet mix; runs at the host rate.
class BitReducerUnit {
public:
    void setParam1(double x); // hold length 1..25 samples
    void setParam2(double x); // mix
    void process(float* samples, int count);
    void clear()
    {
        counter = 0;
        held = 0.0f;
    }

    int32_t holdLength() const { return hold; }

private:
    int64_t counter = 0; // runs for days without wrapping
    int32_t hold = 1;
    float held = 0.0f;
    float mix = 0.5f;
};
