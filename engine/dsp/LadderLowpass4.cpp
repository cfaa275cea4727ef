/*
 * Runs one sample of a four-pole ladder low-pass: the cutoff sets each stage's gain p and feedback
 * k, the resonance scales the negative feedback from the last stage, and each stage adds its
 * current input to its previous one before applying p.
 */
#include "LadderLowpass4.h"

int LadderLowpass4::noise()
{
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
}

float LadderLowpass4::tick(float in, float f, float res)
{
    const float q = 1.0f - f;
    const float p = f + 0.8f * f * q;
    const float k = 2.0f * p - 1.0f;
    const float r = (1.0f + 0.5f * q * (1.0f - q + 5.6f * q * q)) * 0.89f * res;
    const float x = in + 1e-14f * static_cast<float>(noise()) - r * b4;
    const float n1 = (x + prevIn) * p - b1 * k;
    const float n2 = (n1 + b1) * p - b2 * k;
    const float n3 = (n2 + b2) * p - b3 * k;
    const float n4 = (n3 + b3) * p - b4 * k;
    prevIn = x;
    b1 = n1;
    b2 = n2;
    b3 = n3;
    b4 = n4;
    return n4;
}

void LadderLowpass4::reset()
{
    prevIn = b1 = b2 = b3 = b4 = 0.0f;
}
