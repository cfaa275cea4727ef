#pragma once
#include <cmath>

// Normalised parameter values reach the effects from hosts and files: anything outside
// 0..1 (NaN included) is brought back into range before it can drive a gain or a length.
inline float unitParam(double x)
{
    if (!(x >= 0.0))
        return 0.0f;
    return x > 1.0 ? 1.0f : static_cast<float>(x);
}
