#pragma once
#include "LastResult.h"
#include "OnePoleSmoother.h"
#include <array>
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
    const double* widened; // the same samples in double: the blend converts nothing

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
        return static_cast<float>(widened[i] * (1.0 - f) + widened[i + 1] * f);
    }
};

namespace clipcurves {
extern const ClipCurve symmetric;
extern const ClipCurve positive;
extern const ClipCurve negative;
// The three curves' samples in double, one after the other, each with its last sample
// repeated three times, so that the blend at the top end reads real samples; with the step and the
// minima known here, the shaping below takes no branch and loads no curve fields.
constexpr int kPaddedLength = 103;
constexpr int kSymmetricAt = 0, kPositiveAt = kPaddedLength, kNegativeAt = 2 * kPaddedLength;
extern const std::array<double, 3 * kPaddedLength> padded;
constexpr double kScale = 101.97f;
constexpr double kAsymmetricMinimum = 0.006f;

// The blend of ClipCurve::lookup, left in double, for positions from -0.99 up (what inputs
// of 0 and above give); beyond either end the position is held, a NaN one takes the low end.
inline double blendAt(int curveAt, double pos)
{
#if defined(__SSE2__)
    // As min and max instructions: written as comparisons, the compiler splits the loop
    // into paths for the ends.
    pos = _mm_cvtsd_f64(_mm_min_sd(_mm_max_sd(_mm_set_sd(pos), _mm_set_sd(-0.99)), _mm_set_sd(99.0)));
#else
    pos = pos > -0.99 ? pos : -0.99;
    pos = pos < 99.0 ? pos : 99.0;
#endif
    const int i = static_cast<int>(pos);
    const double f = pos - i;
    const double* at = padded.data() + curveAt + i;
    return at[0] * (1.0 - f) + at[1] * f;
}
inline double blend(int curveAt, double minimum, double input)
{
    return blendAt(curveAt, (input - minimum) * kScale);
}
} // namespace clipcurves

// Curve of the circuit's symmetric stage: odd, inverting, compressed through |a| / (|a| + 3).
// The curve is never above zero here, so only the sign is set.
inline double shapeSymmetric(double a)
{
    const double mag = std::fabs(a);
    // Below 1 * kScale, so within the padding: only a NaN needs holding.
    const double pos = mag / (mag + 3.0) * clipcurves::kScale;
#if defined(__SSE2__)
    const double held = _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(pos), _mm_set_sd(0.0)));
#else
    const double held = pos > 0.0 ? pos : 0.0;
#endif
    const int i = static_cast<int>(held);
    const double f = held - i;
    const double* at = clipcurves::padded.data() + clipcurves::kSymmetricAt + i;
    const double y = at[0] * (1.0 - f) + at[1] * f;
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_xor_pd(_mm_set_sd(y), _mm_and_pd(_mm_set_sd(a), _mm_set_sd(-0.0))));
#else
    return std::copysign(y, -a);
#endif
}
// Curve of the circuit's output stage: separate curves for each polarity, sign kept.
inline double shapeAsymmetric(double a)
{
    const bool up = a >= 0.0;
    const int curve = up ? clipcurves::kPositiveAt : clipcurves::kNegativeAt;
    const double y = std::fabs(clipcurves::blend(curve, clipcurves::kAsymmetricMinimum, std::fabs(a)));
    return up ? y : -y;
}
// The same for the input a * gain / kScale, gain above 0: the circuit's gain and the curves'
// step then meet in one product.
inline double shapeAsymmetricScaled(double a, double gain)
{
    const bool up = a >= 0.0;
    const int curve = up ? clipcurves::kPositiveAt : clipcurves::kNegativeAt;
    const double pos = std::fabs(a) * gain - clipcurves::kAsymmetricMinimum * clipcurves::kScale;
    const double y = std::fabs(clipcurves::blendAt(curve, pos));
    return up ? y : -y;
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
    double u1 = 0, u2 = 0, p1 = 0, q1 = 0, t1 = 0, D1 = 0, D2 = 0, G1 = 0;
    double I = 0;
    // Terms that depend only on h, kept while h does not move.
    bool outputReady = false;
    double feedbackG = 0, outScale = 0;
    LastResult<double, double> outputLevelOf;
};
