/*
 * Soft-saturates a block at the host rate: drive and mix each take one smoother step per call,
 * drive sets the curve constant c, and a per-sample gain follower glides toward a level that falls
 * as c rises.
 */
#include "OverdriveUnit.h"
#include "DistortionParam.h"
#include <cmath>

OverdriveUnit::OverdriveUnit() : driveSmoother(4.0, 44100.0), mixSmoother(4.0, 44100.0) {}

void OverdriveUnit::setParam1(double x)
{
    driveTarget = unitParam(x);
}
void OverdriveUnit::setParam2(double x)
{
    mixTarget = unitParam(x);
}

void OverdriveUnit::process(float* samples, int count)
{
    const double drive = driveSmoother.step(driveTarget);
    const double mix = mixSmoother.step(mixTarget);
    const double c = 1.0 + 19.0 * drive;
    const double targetGain = 0.001 * std::pow(10.0, -c / 40.0);
    for (int i = 0; i < count; ++i) {
        const double v = samples[i];
        // The fixed point is 1000 * targetGain = 10^(-c/40): drive 0 gives c = 1 and a gain of
        // about 0.94.
        gain = 0.999 * gain + targetGain;
        const double t = std::fabs(mix * v);
        const double shaped = mix * gain * (c + t) / (1.0 + (c - 1.0) * t + mix * mix * v * v);
        samples[i] = static_cast<float>(v * ((1.0 - mix) + shaped));
    }
}
