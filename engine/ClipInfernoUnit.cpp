/*
 * Shapes a mono signal in two stages. processPreStage high-passes the signal through three
 * one-pole sections in series, drives it and hard-clips it. processCircuit then runs it through a
 * fixed-coefficient recursive network that has two table-driven waveshapers and bias and gain
 * followers. The drive and scream targets set by setParam1 and setParam2 are smoothed, and each
 * smoother steps once per block. prepare sets the smoother times for the host rate, and
 * initCircuit, run by the constructor, fixes the network coefficients and zeroes its history.
 */
#include "ClipInfernoUnit.h"
#include "DistortionParam.h"
#include <algorithm>
#include <cmath>

float ClipCurve::lookup(double input) const
{
    // Maps the input to a fractional table index. For example, pos 2.25 gives i 2, f 0.25 and
    // 0.75·samples[2] + 0.25·samples[3]. The negated test below also sends NaN to the first
    // sample.
    const double pos = (input - minimum) * scale;
    // Truncated toward zero: within one step below the minimum the first segment goes on.
    if (!(pos > -1.0))
        return samples[0];
    // At or past the last index the last sample is held, so i + 1 below never goes beyond count -
    // 1.
    if (pos >= count - 1)
        return samples[count - 1];
    const int i = static_cast<int>(pos);
    const double f = pos - i;
    return static_cast<float>(samples[i] * (1.0 - f) + samples[i + 1] * f);
}

double shapeSymmetric(double a)
{
    const double mag = std::fabs(a);
    // mag / (mag + 3) squeezes any magnitude into [0, 1), so a = 3 gives 0.5. The output takes the
    // opposite sign of a.
    const double y = std::fabs(clipcurves::symmetric.lookup(mag / (mag + 3.0)));
    return a >= 0.0 ? -y : y;
}

double shapeAsymmetric(double a)
{
    // Each polarity reads its own curve with a non-negative input, and the result keeps a's sign.
    if (a >= 0.0)
        return std::fabs(clipcurves::positive.lookup(a));
    return -std::fabs(clipcurves::negative.lookup(-a));
}

// The smoothers are set for 44100 Hz until prepare gives the host rate.
ClipInfernoUnit::ClipInfernoUnit() : driveSmoother(4.0, 4.0 * 44100.0), screamSmoother(4.0, 4.0 * 44100.0)
{
    initCircuit();
}

void ClipInfernoUnit::prepare(int hostRate)
{
    rate = hostRate;
    driveSmoother.setTime(4.0, 4.0 * hostRate);
    driveSmoother.reset();
    screamSmoother.setTime(4.0, 4.0 * hostRate);
    screamSmoother.reset();
}

void ClipInfernoUnit::setParam1(double x) { driveTarget = unitParam(x); }
void ClipInfernoUnit::setParam2(double x) { screamTarget = unitParam(x); }

void ClipInfernoUnit::processPreStage(float* samples, int count)
{
    // One smoother step per block. Drive is at least 4, and a settled target of 1 gives 32.
    const double drive = std::max(driveSmoother.step(driveTarget) * 100.0 * 0.32, 4.0);
    // The coefficient is scaled by 44100 / (4 · rate), so it shrinks as the rate rises. max(rate,
    // 1) avoids dividing by zero before prepare.
    const double k = 44100.0 / (4.0 * std::max(rate, 1)) * (highPass * 0.025 + 0.001700675);
    for (int i = 0; i < count; ++i) {
        double w = samples[i];
        // Each stage's state follows the signal as a low-pass and is subtracted from it, so three
        // high-pass sections run in series.
        for (double* st : {&hp1, &hp2, &hp3}) {
            *st += (w - *st) * k;
            w -= *st;
        }
        // Clipped to ±1 before the gain and to ±0.8 after it, so the stage never outputs more than
        // 0.8 · preLevel in magnitude.
        w = std::clamp(w, -1.0, 1.0) * drive;
        samples[i] = static_cast<float>(std::clamp(w, -0.8, 0.8) * preLevel);
    }
}

void ClipInfernoUnit::initCircuit()
{
    // The coefficients below are worked out once from s and do not depend on the rate given to
    // prepare.
    s = 44100.0;
    const double S = s * s;
    const double K1 = 4.3384046341364e-10 * s;
    K2 = 3.41041934946762e-8 + s * (K1 - 8.99037897457717e-9);
    K3 = 6.82083869893523e-8 - 8.6768092682728e-10 * S;
    const double K4 = 3.41041934946762e-8 + s * (8.99037897457717e-9 + K1);
    K5 = 1.0 / K4;
    const double K6 = 3.64865447573811e-11 * s;
    K7 = 0.000414619826788421 + s * (K6 - 1.9073341271921e-5);
    K8 = 0.000829239653576842 - 7.29730895147621e-11 * S;
    const double K9 = 0.000414619826788421 + s * (1.9073341271921e-5 + K6);
    K10 = 1.0 / K9;
    K11 = 1.82432723786905e-5 * s;
    K12 = -K11;
    K13 = 2.08332871602678e-5 * s;
    K19 = -K13;
    const double K14 = 2.21630714470934e-6 + K13;
    K15 = (2.21630714470934e-6 - K13) / K14;
    K16 = 9.4e-8 * s;
    const double K17 = 0.0004418 * s;
    K18 = 1.0 / ((1.0 + K17) * K9);
    K18b = -(1.0 - K17) / (1.0 + K17);
    K20 = 1.0 / K14;
    K21 = S / K4;

    // With outputReady false, the first processed sample computes feedbackG and outScale.
    h = m = 0.0;
    outputReady = false;
    u1 = u2 = p1 = q1 = t1 = D1 = D2 = G1 = 0.0;
    I = 0.0;
}

void ClipInfernoUnit::processCircuit(float* samples, int count)
{
    // sc is stepped once per block, while c takes screamTarget directly.
    const double sc = screamSmoother.step(screamTarget);
    const double c = 0.45 - 0.2 * screamTarget;
    const double fm = 0.007 * static_cast<float>(sc * 0.3);
    const double out = 0.007 * std::pow(10.0, 0.05 * static_cast<float>(32.0 * c - 20.0));
    const double biasTarget = 0.007 * (1.0 - bias);
    constexpr double R = 3.91923990498812e-5;
    constexpr double Z = 0.0593824228028504;
    for (int i = 0; i < count; ++i) {
        const double v = samples[i];
        const double hn = 0.993 * h + biasTarget;
        if (hn != h || !outputReady) { // h settles to a fixed value: keep its terms
            h = hn;
            const double o = R * h;
            const double Dd = Z + s * (R - o);
            feedbackG = (Z + s * (o - R)) / Dd;
            outScale = Z / Dd;
            outputReady = true;
        }
        m = 0.993 * m + fm;
        const double u = v - K10 * (K8 * u1 + K7 * u2);
        const double p = K11 * u + 0.000829239653576842 * u1 + K12 * u2;
        const double A = K16 * (5700.0 + 500000.0 * m);
        const double q = K18 * ((1.0 + A) * p + (1.0 - A) * p1) + K18b * q1;
        const double w = K10 * p;
        // The symmetric shaper sits inside the network and the asymmetric one at its output. The
        // output is fed back through G1 · feedbackG.
        const double z = shapeSymmetric(q - w);
        const double B = 0.5 + 0.75 * m;
        const double Cn = -9.26800656732889e-10 * B;
        const double t = -(z + K15 * t1 - w);
        const double D = K20 * (K19 * t1 + K13 * t) - K5 * (K3 * D1 + K2 * D2);
        const double G = shapeAsymmetric(K21 * (Cn * D + 1.85360131346578e-9 * B * D1 + Cn * D2)) - G1 * feedbackG;
        I = 0.993 * I + out;
        samples[i] = static_cast<float>(I * (G + G1) * outScale);
        // The history is shifted last, because every expression above must still see the previous
        // sample's values.
        u2 = u1;
        u1 = u;
        p1 = p;
        q1 = q;
        t1 = t;
        D2 = D1;
        D1 = D;
        G1 = G;
    }
}
