#include "HotValveUnit.h"
#include "FloatVec8.h"
#include "rt/HotLoop.h"
#include "DistortionParam.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

HotValveUnit::HotValveUnit() : driveSmoother(4.0, 4.0 * 44100.0) {}

void HotValveUnit::prepare(int hostRate)
{
    driveSmoother.setTime(4.0, 4.0 * hostRate);
    driveSmoother.reset();
    level = 1.0f;
    driveDb = 0.0;
    knownDrive = std::numeric_limits<double>::quiet_NaN();
}

void HotValveUnit::setParam1(double x)
{
    driveTarget = unitParam(x);
}

#pragma GCC diagnostic ignored "-Wpsabi" // see FloatVec8.h
namespace {
typedef int32_t Int8 __attribute__((vector_size(32)));

// Which bounds an input of exp8 may cross: an input never positive needs no upper one, an
// input known to stay well inside neither.
enum class Bounds { kBoth, kLower, kNone };

// e^x of eight floats within a unit or two in the last place: a power of two times a
// polynomial on the remainder. The input is bounded so that the power stays normal.
template <Bounds B = Bounds::kBoth>
__attribute__((always_inline)) inline Vec8 exp8(Vec8 x)
{
    if constexpr (B != Bounds::kNone)
        x = x < splat8(-87.3f) ? splat8(-87.3f) : x;
    if constexpr (B == Bounds::kBoth)
        x = x > splat8(88.3f) ? splat8(88.3f) : x;
    Vec8 n = x * 1.44269504088896341f + 0.5f;
    const Vec8 truncated = __builtin_convertvector(__builtin_convertvector(n, Int8), Vec8);
    n = truncated + (truncated > n ? splat8(-1.0f) : splat8(0.0f)); // floor
    const Vec8 r = x - n * 0.693359375f + n * 2.12194440e-4f;
    const Vec8 z = r * r;
    Vec8 y = ((((1.9875691500e-4f * r + 1.3981999507e-3f) * r + 8.3334519073e-3f) * r + 4.1665795894e-2f) * r +
              1.6666665459e-1f) *
                 r +
             5.0000001201e-1f;
    y = y * z + r + 1.0f;
    // The power's bits, (n + 127) << 23, made in floats: n + 127 lies in 1..254, so the
    // product is exact and fits an int; this spares integer vector steps AVX lacks.
    const Int8 bits = __builtin_convertvector((n + 127.0f) * 8388608.0f, Int8);
    Vec8 scale;
    __builtin_memcpy(&scale, &bits, sizeof scale);
    return y * scale;
}

// The curve on eight samples; g and s are the gain and the output scale of each.
__attribute__((always_inline)) inline Vec8 curve8(Vec8 x, Vec8 g, Vec8 s)
{
    const Int8 signBit = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    Int8 xBits, rBits;
    const Vec8 r = x * g;
    __builtin_memcpy(&xBits, &x, sizeof x);
    __builtin_memcpy(&rBits, &r, sizeof r);
    const Int8 absBits = rBits & ~signBit;
    Vec8 absR;
    __builtin_memcpy(&absR, &absBits, sizeof absR);
    const Vec8 a = exp8<Bounds::kLower>(-2.0f * absR);
    const Vec8 mag = (1.0f - a) / (1.0f + a);
    Int8 tBits;
    __builtin_memcpy(&tBits, &mag, sizeof mag);
    tBits = (tBits & ~signBit) | (xBits & signBit); // the sign of x
    Vec8 t;
    __builtin_memcpy(&t, &tBits, sizeof t);
    return exp8(-0.25f * x) * t * s;
}

// The curve over count samples, padding a ragged end; terms() gives the gain and the
// output scale of the next eight samples.
template <class Terms>
__attribute__((always_inline)) inline void runCurve(float* x, int count, Terms terms)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const auto [g, s] = terms();
        store8(x + i, curve8(load8(x + i), g, s));
    }
    if (i < count) {
        alignas(32) float pad[8] = {};
        for (int k = 0; i + k < count; ++k)
            pad[k] = x[i + k];
        const auto [g, s] = terms();
        store8(pad, curve8(load8(pad), g, s));
        for (int k = 0; i + k < count; ++k)
            x[i + k] = pad[k];
    }
}
} // namespace

BRAKMOR_HOT_LOOP void HotValveUnit::process(float* samples, int count)
{
    constexpr double dbToLog = std::numbers::ln10 / 20.0;
    const double drive = driveSmoother.step(driveTarget);
    const double fixedDb = 100.0 * (0.01 * (3.0 + 32.0 * drive));
    if (drive != knownDrive) { // once settled, the logarithm and the power are known
        knownDrive = drive;
        level = static_cast<float>(1.0 - 0.375 * std::log10(100.0 * drive + 1.0));
        knownGain = std::exp(fixedDb * dbToLog);
    }
    if (count <= 0)
        return;
    const double fixedGain = knownGain;
    // (exp(r(1-e)) - exp(-r(1+e))) / ((exp(-r) + exp(r))(1+e)) with r = v*m, e = 0.25/m
    // is exactly exp(-v/4) * tanh(r) / (1+e): the same curve, without overflow.
    // Single precision is enough here: the result is a float.
    // The follower's distance to its fixed point shrinks by 0.99 a sample, so sample i of
    // this call has the gain fixedGain * exp(offset * 0.99^(i+1)), offset in log units.
    const double offset = (driveDb - fixedDb) * dbToLog;
    if (!(std::fabs(offset) >= 1.0e-9)) { // settled: the gain no longer moves a float
        driveDb = fixedDb;
        const Vec8 g = splat8(static_cast<float>(fixedGain));
        const Vec8 s = splat8(static_cast<float>(fixedGain / ((fixedGain + 0.25) * 1.3)) * level);
        runCurve(samples, count, [&] { return std::pair{g, s}; });
        return;
    }
    constexpr float r1 = 0.99f, r2 = float(0.99 * 0.99), r3 = float(0.99 * 0.99 * 0.99),
                    r4 = float(0.99 * 0.99 * 0.99 * 0.99);
    constexpr double fourSteps = 0.99 * 0.99 * 0.99 * 0.99;
    const Vec8 steps = {r1, r2, r3, r4, r1, r2, r3, r4};
    const Vec8 gFixed = splat8(static_cast<float>(fixedGain));
    const Vec8 lv = splat8(level);
    double at = offset; // the offset of the sample before the next four
    runCurve(samples, count, [&] {
        const float near = static_cast<float>(at);
        at *= fourSteps;
        const float far = static_cast<float>(at);
        at *= fourSteps;
        // The offset stays within the 35 dB of the drive's range, about 4 in log units.
        const Vec8 g = gFixed * exp8<Bounds::kNone>(Vec8{near, near, near, near, far, far, far, far} * steps);
        return std::pair{g, g / ((g + 0.25f) * 1.3f) * lv};
    });
    if (count != knownCount) {
        knownCount = count;
        knownDecay = std::pow(0.99, count);
    }
    driveDb = fixedDb + (driveDb - fixedDb) * knownDecay;
}
