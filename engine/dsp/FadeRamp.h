#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Declick crossfade from a frozen copy of the last output to the live signal.
class FadeRamp {
public:
    FadeRamp(double sampleRateHz = 44100.0, double lengthMs = 10.0, int32_t curveType = 1);

    void setSampleRate(double sampleRateHz);
    // Recomputes the tables for the sample rate and length; the ramp becomes idle.
    void resize();
    // Freezes the last output values; the caller then sets position 0.
    void start(float left, float right);

    template <class T>
    void apply(T& left, T& right)
    {
        if (position < size - 1) {
            const double g = gain[size_t(position)];
            left = T(g * left + (1.0 - g) * rampLeft[size_t(position)]);
            right = T(g * right + (1.0 - g) * rampRight[size_t(position)]);
            ++position;
        }
    }
    bool isRunning() const { return position < size - 1; }

    double sampleRate;
    double length;
    int32_t curve;
    int32_t position = 0;
    int32_t size = 0;

private:
    std::vector<float> rampLeft;
    std::vector<float> rampRight;
    std::vector<double> gain;
};
