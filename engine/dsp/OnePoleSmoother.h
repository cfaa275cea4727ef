#pragma once
#include <cmath>
#include <numbers>

// One-pole parameter smoother: z = t * (1 - a) + z * a.
class OnePoleSmoother {
public:
    OnePoleSmoother() = default;
    OnePoleSmoother(double timeMs, double rate) { setTime(timeMs, rate); }

    // Rebuilds the coefficients for a time in milliseconds at a rate; the state is kept.
    void setTime(double timeMs, double rate)
    {
        const double samples = timeMs * 0.001 * rate;
        a = samples > 0.0 ? static_cast<float>(std::exp(-2.0 * std::numbers::pi / samples)) : 0.0f;
        b = 1.0f - a;
    }
    void reset(float state = 0.0f) { z = state; }

    float step(float target)
    {
        z = target * b + z * a;
        return z;
    }
    float value() const { return z; }

private:
    float a = 0.0f;
    float b = 1.0f;
    float z = 0.0f;
};
