#include "HotValveUnit.h"
#include "rt/HotLoop.h"
#include "DistortionParam.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

HotValveUnit::HotValveUnit() : driveSmoother(4.0, 4.0 * 44100.0) {}

void HotValveUnit::prepare(int hostRate)
{
    driveSmoother.setTime(4.0, 4.0 * hostRate);
    driveSmoother.reset();
    level = 1.0f;
    driveDb = 0.0;
}

void HotValveUnit::setParam1(double x)
{
    driveTarget = unitParam(x);
}

namespace {
typedef float Vec4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

Vec4 load4(const float* p)
{
    Vec4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

void store4(float* p, Vec4 v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

Vec4 splat(float x)
{
    return Vec4{x, x, x, x};
}

// e^x of four floats within a unit or two in the last place: a power of two times a
// polynomial on the remainder. The input is bounded so that the power stays normal.
__attribute__((always_inline)) inline Vec4 exp4(Vec4 x)
{
    x = x < splat(-87.3f) ? splat(-87.3f) : x;
    x = x > splat(88.3f) ? splat(88.3f) : x;
    Vec4 n = x * 1.44269504088896341f + 0.5f;
    const Vec4 truncated = __builtin_convertvector(__builtin_convertvector(n, Int4), Vec4);
    n = truncated + (truncated > n ? splat(-1.0f) : splat(0.0f)); // floor
    const Vec4 r = x - n * 0.693359375f + n * 2.12194440e-4f;
    const Vec4 z = r * r;
    Vec4 y = ((((1.9875691500e-4f * r + 1.3981999507e-3f) * r + 8.3334519073e-3f) * r + 4.1665795894e-2f) * r +
              1.6666665459e-1f) *
                 r +
             5.0000001201e-1f;
    y = y * z + r + 1.0f;
    const Int4 bits = (__builtin_convertvector(n, Int4) + 127) << 23;
    Vec4 scale;
    __builtin_memcpy(&scale, &bits, sizeof scale);
    return y * scale;
}

// The curve on four samples; g and s are the gain and the output scale of each.
__attribute__((always_inline)) inline Vec4 curve4(Vec4 x, Vec4 g, Vec4 s)
{
    const Int4 signBit = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    Int4 xBits, rBits;
    const Vec4 r = x * g;
    __builtin_memcpy(&xBits, &x, sizeof x);
    __builtin_memcpy(&rBits, &r, sizeof r);
    const Int4 absBits = rBits & ~signBit;
    Vec4 absR;
    __builtin_memcpy(&absR, &absBits, sizeof absR);
    const Vec4 a = exp4(-2.0f * absR);
    const Vec4 mag = (1.0f - a) / (1.0f + a);
    Int4 tBits;
    __builtin_memcpy(&tBits, &mag, sizeof mag);
    tBits = (tBits & ~signBit) | (xBits & signBit); // the sign of x
    Vec4 t;
    __builtin_memcpy(&t, &tBits, sizeof t);
    return exp4(-0.25f * x) * t * s;
}

// The curve over count samples, padding a ragged end; terms(i) gives the gain and the
// output scale of samples i to i + 3.
template <class Terms>
__attribute__((always_inline)) inline void runCurve(float* x, int count, Terms terms)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const auto [g, s] = terms(i);
        store4(x + i, curve4(load4(x + i), g, s));
    }
    if (i < count) {
        alignas(16) float pad[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; i + k < count; ++k)
            pad[k] = x[i + k];
        const auto [g, s] = terms(i);
        store4(pad, curve4(load4(pad), g, s));
        for (int k = 0; i + k < count; ++k)
            x[i + k] = pad[k];
    }
}
} // namespace

BRAKMOR_HOT_LOOP void HotValveUnit::process(float* samples, int count)
{
    const double drive = driveSmoother.step(driveTarget);
    level = static_cast<float>(1.0 - 0.375 * std::log10(100.0 * drive + 1.0));
    if (count <= 0)
        return;
    const double dbTarget = 0.01 * (3.0 + 32.0 * drive);
    constexpr double dbToLog = std::numbers::ln10 / 20.0;
    const double fixedDb = 100.0 * dbTarget;
    const double fixedGain = std::exp(fixedDb * dbToLog);
    // (exp(r(1-e)) - exp(-r(1+e))) / ((exp(-r) + exp(r))(1+e)) with r = v*m, e = 0.25/m
    // is exactly exp(-v/4) * tanh(r) / (1+e): the same curve, without overflow.
    // Single precision is enough here: the result is a float.
    // The follower's distance to its fixed point shrinks by 0.99 a sample, so sample i of
    // this call has the gain fixedGain * exp(offset * 0.99^(i+1)), offset in log units.
    const double offset = (driveDb - fixedDb) * dbToLog;
    if (!(std::fabs(offset) >= 1.0e-9)) { // settled: the gain no longer moves a float
        driveDb = fixedDb;
        const Vec4 g = splat(static_cast<float>(fixedGain));
        const Vec4 s = splat(static_cast<float>(fixedGain / ((fixedGain + 0.25) * 1.3)) * level);
        runCurve(samples, count, [&](int) { return std::pair{g, s}; });
        return;
    }
    constexpr float r1 = 0.99f, r2 = float(0.99 * 0.99), r3 = float(0.99 * 0.99 * 0.99),
                    r4 = float(0.99 * 0.99 * 0.99 * 0.99);
    const Vec4 steps = {r1, r2, r3, r4};
    const Vec4 gFixed = splat(static_cast<float>(fixedGain));
    const Vec4 lv = splat(level);
    double at = offset; // the offset of the sample before the next four
    runCurve(samples, count, [&](int) {
        const Vec4 g = gFixed * exp4(splat(static_cast<float>(at)) * steps);
        at *= 0.99 * 0.99 * 0.99 * 0.99;
        return std::pair{g, g / ((g + 0.25f) * 1.3f) * lv};
    });
    driveDb = fixedDb + (driveDb - fixedDb) * std::pow(0.99, count);
}
