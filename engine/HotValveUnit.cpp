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
        const double db = 0.99 * driveDb + dbTarget;
        if (db != driveDb) { // settles to a fixed value: then the gain terms are kept
            driveDb = db;
            gain = std::exp(db * dbToLog);
            scale = 1.0 / ((1.0 + 0.25 / gain) * 1.3);
        }
        // (exp(r(1-e)) - exp(-r(1+e))) / ((exp(-r) + exp(r))(1+e)) with r = v*m, e = 0.25/m
        // is exactly exp(-v/4) * tanh(r) / (1+e): the same curve, without overflow.
        // Single precision is enough here: the result is a float, and the float exp
        // costs a fraction of the double one.
        const float x = samples[i];
        const float a = std::exp(-2.0f * std::fabs(x * static_cast<float>(gain)));
        const float t = std::copysign((1.0f - a) / (1.0f + a), x);
        samples[i] = level * (std::exp(-0.25f * x) * t * static_cast<float>(scale));
    }
}
