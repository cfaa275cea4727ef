#include "HotValveUnit.h"
#include "HotLoop.h"
#include "DistortionParam.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

HotValveUnit::HotValveUnit() : driveSmoother(4.0, 4.0 * 44100.0) {}

void HotValveUnit::prepare(int hostRate)
{
    driveSmoother.setTime(4.0, 4.0 * hostRate);
    driveSmoother.reset();
    level = 1.0f;
    driveDb = 0.0;
    gain = 1.0;
    scale = 1.0 / (1.25 * 1.3);
}

void HotValveUnit::setParam1(double x)
{
    driveTarget = unitParam(x);
}

// 10^(l/20) for the follower l, which approaches its fixed point lc geometrically. Once
// it is close, exp(k(l - lc)) is a short series around the fixed point's gain, exact to
// double rounding, so the exp runs once per call rather than once per sample while the
// drive smoother creeps along.
namespace {
inline double followerGain(double db, double fixedDb, double fixedGain, double k)
{
    const double x = (db - fixedDb) * k;
    if (std::fabs(x) < 1.0e-2) // the first term left out is below 1e-17
        return fixedGain *
               (1.0 +
                x * (1.0 + x * (0.5 + x * (1.0 / 6.0 + x * (1.0 / 24.0 + x * (1.0 / 120.0 + x * (1.0 / 720.0)))))));
    return std::exp(db * k);
}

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
} // namespace

BRAKMOR_HOT_LOOP void HotValveUnit::process(float* samples, int count)
{
    const double drive = driveSmoother.step(driveTarget);
    level = static_cast<float>(1.0 - 0.375 * std::log10(100.0 * drive + 1.0));
    const double dbTarget = 0.01 * (3.0 + 32.0 * drive);
    constexpr double dbToLog = std::numbers::ln10 / 20.0;
    const double fixedDb = 100.0 * dbTarget;
    const double fixedGain = std::exp(fixedDb * dbToLog);
    constexpr int kPiece = 256;
    alignas(16) float gains[kPiece];
    alignas(16) float scales[kPiece];
    for (int begin = 0; begin < count; begin += kPiece) {
        const int n = std::min(kPiece, count - begin);
        float* x = samples + begin;
        // The gain terms per sample while the follower moves; once it has settled they
        // are kept.
        const bool moving = 0.99 * driveDb + dbTarget != driveDb;
        if (moving) {
            double db = driveDb;
            for (int i = 0; i < n; ++i) {
                const double next = 0.99 * db + dbTarget;
                if (next != db) {
                    db = next;
                    gain = followerGain(db, fixedDb, fixedGain, dbToLog);
                    scale = gain / ((gain + 0.25) * 1.3); // 1 / ((1 + 0.25 / gain) * 1.3)
                }
                gains[i] = static_cast<float>(gain);
                scales[i] = static_cast<float>(scale) * level;
            }
            driveDb = db;
        }
        // (exp(r(1-e)) - exp(-r(1+e))) / ((exp(-r) + exp(r))(1+e)) with r = v*m, e = 0.25/m
        // is exactly exp(-v/4) * tanh(r) / (1+e): the same curve, without overflow.
        // Single precision is enough here: the result is a float.
        const Vec4 g = splat(static_cast<float>(gain));
        const Vec4 sc = splat(static_cast<float>(scale) * level);
        int i = 0;
        for (; i + 4 <= n; i += 4)
            store4(x + i, curve4(load4(x + i), moving ? load4(gains + i) : g, moving ? load4(scales + i) : sc));
        if (i < n) { // a ragged end, padded
            alignas(16) float pad[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            alignas(16) float padG[4], padS[4];
            for (int k = 0; k < 4; ++k) {
                padG[k] = moving && i + k < n ? gains[i + k] : g[0];
                padS[k] = moving && i + k < n ? scales[i + k] : sc[0];
                if (i + k < n)
                    pad[k] = x[i + k];
            }
            store4(pad, curve4(load4(pad), load4(padG), load4(padS)));
            for (int k = 0; i + k < n; ++k)
                x[i + k] = pad[k];
        }
    }
}
