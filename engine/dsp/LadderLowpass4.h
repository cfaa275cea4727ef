#pragma once
#include <cstdint>

// Four-pole ladder low-pass of the delay's tone control, one per channel.
class LadderLowpass4 {
public:
    float tick(float in, float cutoff, float resonance);
    void reset();

private:
    // Its own tiny noise keeps the stages out of denormals without touching any shared
    // random sequence (0..32767, the range the noise level was set for).
    int noise();

    float prevIn = 0.0f;
    float b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f;
    uint32_t seed = 1;
};
