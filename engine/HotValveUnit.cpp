#include "HotValveUnit.h"
#include "DistortionParam.h"
#include <cmath>
#include <numbers>

HotValveUnit::HotValveUnit() : driveSmoother(4.0, 4.0 * 44100.0) {}

void HotValveUnit::prepare(int hostRate)
{
    driveSmoother.setTime(4.0, 4.0 * hostRate);
    driveSmoother.reset();
}

void HotValveUnit::setParam1(double x) { driveTarget = unitParam(x); }

void HotValveUnit::process(float* samples, int count)
{
    const double drive = driveSmoother.step(driveTarget);
    level = static_cast<float>(1.0 - 0.375 * std::log10(100.0 * drive + 1.0));
    const double dbTarget = 0.01 * (3.0 + 32.0 * drive);
    constexpr double dbToLog = std::numbers::ln10 / 20.0;
    for (int i = 0; i < count; ++i) {
        const double v = samples[i];
        driveDb = 0.99 * driveDb + dbTarget;
        const double m = std::exp(driveDb * dbToLog);
        const double e = 0.25 / m;
        // (exp(r(1-e)) - exp(-r(1+e))) / (exp(-r) + exp(r)) with r = v*m is exactly
        // exp(-r*e) * tanh(r), and r*e = v/4: same curve without overflow at any input.
        const double shaped = std::exp(-0.25 * v) * std::tanh(v * m) / (1.0 + e) / 1.3;
        samples[i] = level * static_cast<float>(shaped);
    }
}
