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

// 10^(l/20) for the follower l, which approaches its fixed point lc geometrically. Once
// it is close, exp(k(l - lc)) is a short series around the fixed point's gain, exact to
// double rounding, so the exp runs once per call rather than once per sample while the
// drive smoother creeps along.
namespace {
inline double followerGain(double db, double fixedDb, double fixedGain, double k)
{
    const double x = (db - fixedDb) * k;
    if (std::fabs(x) < 1.0e-3)
        return fixedGain * (1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6.0 + x * (1.0 / 24.0)))));
    return std::exp(db * k);
}
} // namespace

void HotValveUnit::process(float* samples, int count)
{
    const double drive = driveSmoother.step(driveTarget);
    level = static_cast<float>(1.0 - 0.375 * std::log10(100.0 * drive + 1.0));
    const double dbTarget = 0.01 * (3.0 + 32.0 * drive);
    constexpr double dbToLog = std::numbers::ln10 / 20.0;
    const double fixedDb = 100.0 * dbTarget;
    const double fixedGain = std::exp(fixedDb * dbToLog);
    double db = driveDb;
    float gainF = static_cast<float>(gain);
    float scaleF = static_cast<float>(scale) * level;
    for (int i = 0; i < count; ++i) {
        const double next = 0.99 * db + dbTarget;
        if (next != db) { // settles to a fixed value: then the gain terms are kept
            db = next;
            gain = followerGain(db, fixedDb, fixedGain, dbToLog);
            scale = 1.0 / ((1.0 + 0.25 / gain) * 1.3);
            gainF = static_cast<float>(gain);
            scaleF = static_cast<float>(scale) * level;
        }
        // (exp(r(1-e)) - exp(-r(1+e))) / ((exp(-r) + exp(r))(1+e)) with r = v*m, e = 0.25/m
        // is exactly exp(-v/4) * tanh(r) / (1+e): the same curve, without overflow.
        // Single precision is enough here: the result is a float, and the float exp
        // costs a fraction of the double one.
        const float x = samples[i];
        const float a = std::exp(-2.0f * std::fabs(x * gainF));
        const float t = std::copysign((1.0f - a) / (1.0f + a), x);
        samples[i] = std::exp(-0.25f * x) * t * scaleF;
    }
    driveDb = db;
}
