#pragma once
#include "LastResult.h"
#include "OnePoleSmoother.h"
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A stored shaping curve: samples spaced 1/scale apart from the input value minimum.
struct ClipCurve {
    float minimum;
    float maximum; // input of the last sample; kept with the data, not read
    float scale;
    int32_t count;
    const float* samples;

    // The curve as stored: the blend of the two samples either side.
    float lookup(double input) const
    {
        const double pos = (input - minimum) * scale;
        // Truncated toward zero: within one step below the minimum the first segment goes on.
        if (!(pos > -1.0))
            return samples[0];
        if (pos >= count - 1)
            return samples[count - 1];
        const int i = static_cast<int>(pos);
        const double f = pos - i;
        return static_cast<float>(double(samples[i]) * (1.0 - f) + double(samples[i + 1]) * f);
    }
};

namespace clipcurves {
extern const ClipCurve symmetric;
extern const ClipCurve positive;
extern const ClipCurve negative;
constexpr double kScale = 101.97f;
constexpr double kAsymmetricMinimum = 0.006f;

// The same curves as straight pieces y = slope[j] * x + offset[j], the piece j found by
// truncating x: a read costs a multiply and an add, with no blend weights and no sign
// handling after it. The pieces hold what the shaping below makes of the curves.
template <int N>
struct Pieces {
    double slope[N];
    double offset[N];
};
// The symmetric stage's curve made odd: x = a / (|a| + 3) in curve steps with a's sign,
// piece trunc(x) + kSymmetricCentre.
constexpr int kSymmetricCentre = 101;
extern const Pieces<2 * kSymmetricCentre + 1> symmetricOdd;
// The output stage's curves for each polarity with its sign, over x = 2 * position + 2,
// position (input - minimum) * kScale held to -0.99..99 (a NaN to -0.99): half steps, so that the piece
// below -0.5, where the first segment's blend turns negative and is mirrored, stands apart.
constexpr int kAsymmetricPieces = 201;
constexpr double kAsymmetricLow = 2 * -0.99 + 2, kAsymmetricHigh = 2 * 99.0 + 2;
// x = |input| * 2 * kScale * gain - kAsymmetricShift
constexpr double kAsymmetricShift = 2 * kAsymmetricMinimum * kScale - 2;
// The positive input's pieces, then the negative one's.
extern const Pieces<2 * kAsymmetricPieces> asymmetric;

inline double atLeast(double x, double low)
{
#if defined(__SSE2__)
    // As a max instruction, which also takes low for a NaN.
    return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(x), _mm_set_sd(low)));
#else
    return x > low ? x : low;
#endif
}
} // namespace clipcurves

// Curve of the circuit's symmetric stage: odd, inverting, compressed through |a| / (|a| + 3).
inline double shapeSymmetric(double a)
{
    using namespace clipcurves;
    // |x| stays below kScale for any a but a NaN, which the hold sends to the low end.
    const double x = atLeast(a / (std::fabs(a) + 3.0) * kScale, -kScale);
    const auto j = static_cast<int64_t>(x) + kSymmetricCentre;
    return symmetricOdd.slope[j] * x + symmetricOdd.offset[j];
}
// Curve of the circuit's output stage for the piece position x (see clipcurves::asymmetric):
// separate curves for each polarity, sign kept.
inline double shapeAsymmetricAt(bool up, double x)
{
    using namespace clipcurves;
#if defined(__SSE2__)
    x = _mm_cvtsd_f64(_mm_min_sd(_mm_max_sd(_mm_set_sd(x), _mm_set_sd(kAsymmetricLow)), _mm_set_sd(kAsymmetricHigh)));
#else
    x = x > kAsymmetricLow ? x : kAsymmetricLow;
    x = x < kAsymmetricHigh ? x : kAsymmetricHigh;
#endif
    const auto j = static_cast<int64_t>(x) + (up ? 0 : kAsymmetricPieces);
    return asymmetric.slope[j] * x + asymmetric.offset[j];
}
// The same for the input a * gain / kScale, gain above 0: the circuit's gain and the curves'
// step then meet in one product; twiceGain is 2 * gain.
inline double shapeAsymmetricScaled(double a, double twiceGain)
{
    return shapeAsymmetricAt(a >= 0.0, std::fabs(a) * twiceGain - clipcurves::kAsymmetricShift);
}
inline double shapeAsymmetric(double a)
{
    return shapeAsymmetricScaled(a, 2 * clipcurves::kScale);
}

// Two-stage fuzz: a high-passed hard clip, then a circuit model computed for a fixed rate.
// Runs at four times the host rate.
class ClipInfernoUnit {
public:
    ClipInfernoUnit();

    // Sets the host rate and rebuilds the smoothers for four times that rate; every state 0.
    void prepare(int hostRate);
    void setParam1(double x); // drive
    void setParam2(double x); // scream
    void processPreStage(float* samples, int count);
    void processCircuit(float* samples, int count);
    // processPreStage then processCircuit.
    void process(float* samples, int count);
    void initCircuit();

private:
    void runPreStage(float* samples, int count);
    void runCircuit(float* samples, int count);

    int rate = 44100;
    float driveTarget = 0.0f;
    float screamTarget = 0.0f;
    float highPass = 0.25f;
    float preLevel = 0.25f;
    float bias = 0.0f;
    OnePoleSmoother driveSmoother;
    OnePoleSmoother screamSmoother;
    double hp1 = 0.0, hp2 = 0.0, hp3 = 0.0;

    // Circuit coefficients (fixed rate) and states.
    double s = 44100.0;
    double K2 = 0, K3 = 0, K5 = 0, K7 = 0, K8 = 0, K10 = 0, K11 = 0, K12 = 0, K13 = 0;
    double K15 = 0, K16 = 0, K18 = 0, K18b = 0, K19 = 0, K20 = 0, K21 = 0;
    double h = 0;
    double mA = 0, mB = 0; // the terms built from the scream follower, which alone they carry
    double u1 = 0, u2 = 0, p1 = 0, q1 = 0, t1 = 0, G1 = 0;
    double D1 = 0, D2 = 0; // carried times the output stage's input weight
    double I = 0;
    // Terms that depend only on h, kept while h does not move.
    bool outputReady = false;
    double feedbackG = 0, outScale = 0;
    LastResult<double, double> outputLevelOf;
};
