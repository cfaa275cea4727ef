/*
 * Precomputes the tables of a declick crossfade: resize sizes them from the rate and length and
 * sets the gain curve, start fills the frozen values to fade from, and the header's apply blends
 * those with the live signal while position runs up.
 */
#include "FadeRamp.h"

#include <cmath>

FadeRamp::FadeRamp(double sampleRateHz, double lengthMs, int32_t curveType)
    : sampleRate(sampleRateHz), length(lengthMs), curve(curveType)
{
    resize();
}

void FadeRamp::setSampleRate(double sampleRateHz)
{
    sampleRate = sampleRateHz;
    resize();
}

void FadeRamp::resize()
{
    const double samples = std::floor(sampleRate * length / 1000.0);
    // The length in samples rounded down and held between 1 and ten million: 44100 Hz and 10 ms
    // give 441.
    size = samples > 1.0 ? int32_t(std::fmin(samples, 1e7)) : 1;
    rampLeft.assign(size_t(size), 0.0f);
    rampRight.assign(size_t(size), 0.0f);
    gain.assign(size_t(size), 1.0);
    for (int32_t i = 0; i < size; ++i) {
        const double x = double(i) / double(size);
        gain[size_t(i)] = curve == 1 ? std::sqrt(x) : x;
    }
    position = size;
}

void FadeRamp::start(float left, float right)
{
    for (int32_t i = 0; i < size; ++i) {
        rampLeft[size_t(i)] = float(double(left) - double(i) * double(left) / double(size));
        rampRight[size_t(i)] = float(double(right) - double(i) * double(right) / double(size));
    }
}
