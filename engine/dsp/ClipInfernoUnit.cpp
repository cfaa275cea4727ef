#include "ClipInfernoUnit.h"
#include "rt/HotLoop.h"
#include "DistortionParam.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {
typedef double Lanes4 __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));
}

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
    hp1 = hp2 = hp3 = 0.0;
    initCircuit();
}

void ClipInfernoUnit::setParam1(double x)
{
    driveTarget = unitParam(x);
}
void ClipInfernoUnit::setParam2(double x)
{
    screamTarget = unitParam(x);
}

__attribute__((always_inline)) inline void ClipInfernoUnit::runPreStage(float* samples, int count)
{
    const double drive = std::max(driveSmoother.step(driveTarget) * 100.0 * 0.32, 4.0);
    const double k = 44100.0 / (4.0 * std::max(rate, 1)) * (highPass * 0.025 + 0.001700675);
    // The clip at 0.8 after the drive, as a clip at 0.8 / drive before it, so that the drive
    // and the level meet in one factor.
    const double limit = 0.8 / drive, gain = drive * preLevel;
    // Clamping to -1..1 before the gain changes nothing: drive is at least 4, so whatever the
    // first clamp would cut ends beyond the second one.
    auto clipped = [=](double w) { return static_cast<float>(std::min(std::max(w, -limit), limit) * gain); };
    auto stage = [k](double& state, double w) {
        state += (w - state) * k;
        return w - state;
    };
    // The states live in registers through the loop.
    double s1 = hp1, s2 = hp2, s3 = hp3;
    if (count < 2) {
        for (int i = 0; i < count; ++i)
            samples[i] = clipped(stage(s3, stage(s2, stage(s1, samples[i]))));
    } else {
        // The three high-passes run as a pipeline in the lanes of one vector, each a sample
        // behind the one before: at step n the first takes sample n, the second the first's
        // output for n - 1, the third the second's for n - 2. Each lane does what the plain
        // cascade does, in the same order.
        const double first0 = stage(s1, samples[0]);
        const double first1 = stage(s1, samples[1]);
        const double second0 = stage(s2, first0);
        Lanes4 state = {s1, s2, s3, s3};
        const Lanes4 kk = {k, k, k, k};
        Lanes4 out = {first1, second0, second0, second0};
        auto step = [&](int n) {
            Lanes4 in = __builtin_shufflevector(out, out, 0, 0, 1, 2);
            in[0] = samples[n];
            state += (in - state) * kk;
            out = in - state;
        };
        // The same with the sample taken from lane j of x.
        auto stepFrom = [&](const Lanes4& x, auto j) {
            const Lanes4 in = __builtin_shufflevector(x, out, decltype(j)::value, 4, 5, 6);
            state += (in - state) * kk;
            out = in - state;
        };
        const Lanes4 low = {-limit, -limit, -limit, -limit}, high = {limit, limit, limit, limit};
        const Lanes4 gains = {gain, gain, gain, gain};
        int n = 2;
        // Four steps at a time: their samples read as one vector, their outputs gathered into
        // one vector and clipped together.
        for (; n + 4 <= count; n += 4) {
            Floats4 x4;
            std::memcpy(&x4, samples + n, sizeof x4);
            const Lanes4 x = __builtin_convertvector(x4, Lanes4);
            stepFrom(x, std::integral_constant<int, 0>{});
            const Lanes4 o0 = out;
            stepFrom(x, std::integral_constant<int, 1>{});
            const Lanes4 o1 = out;
            stepFrom(x, std::integral_constant<int, 2>{});
            const Lanes4 o2 = out;
            stepFrom(x, std::integral_constant<int, 3>{});
            const Lanes4 o3 = out;
            const Lanes4 third = __builtin_shufflevector(__builtin_shufflevector(o0, o1, 0, 4, 2, 6),
                                                         __builtin_shufflevector(o2, o3, 0, 4, 2, 6), 2, 3, 6, 7);
            const Lanes4 above = third < low ? low : third;
            const Floats4 y = __builtin_convertvector((high < above ? high : above) * gains, Floats4);
            std::memcpy(samples + n - 2, &y, sizeof y);
        }
        for (; n < count; ++n) {
            step(n);
            samples[n - 2] = clipped(out[2]);
        }
        s1 = state[0];
        s2 = state[1];
        s3 = state[2];
        const double secondLast = stage(s2, out[0]);
        samples[count - 2] = clipped(stage(s3, out[1]));
        samples[count - 1] = clipped(stage(s3, secondLast));
    }
    hp1 = s1;
    hp2 = s2;
    hp3 = s3;
}

void ClipInfernoUnit::initCircuit()
{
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

    h = 0.0;
    mA = K16 * 5700.0;
    mB = 0.5 * clipcurves::kScale;
    outputReady = false;
    u1 = u2 = p1 = q1 = t1 = D1 = D2 = G1 = 0.0;
    I = 0.0;
}

__attribute__((always_inline)) inline void ClipInfernoUnit::runCircuit(float* samples, int count)
{
    const double sc = screamSmoother.step(screamTarget);
    const double c = 0.45 - 0.2 * screamTarget;
    const double fm = 0.007 * static_cast<float>(sc * 0.3);
    const double out = outputLevelOf(c, [](double cc) {
        return 0.007 * std::pow(10.0, 0.05 * static_cast<float>(32.0 * cc - 20.0));
    });
    const double biasTarget = 0.007 * (1.0 - bias);
    constexpr double R = 3.91923990498812e-5;
    constexpr double Z = 0.0593824228028504;
    // Copies of the states, so that the loop keeps them in registers, and the
    // coefficients folded where two of them always meet.
    double hh = h, aa = mA, bb = mB, ii = I;
    double pu1 = u1, pu2 = u2, pp1 = p1, pq1 = q1, pt1 = t1, pD1 = D1, pD2 = D2, pG1 = G1;
    double fbG = feedbackG, oScale = outScale;
    const double a8 = K10 * K8, a7 = K10 * K7;
    const double k11 = K11, k10 = K10, k15 = K15, k18 = K18, k18b = K18b;
    // The follower m moves A = A0 + A1 m and the output stage's gain B = B0 + B1 m (in steps
    // of its curves); both follow it with its own coefficient.
    const double A0 = K16 * 5700.0, A1 = K16 * 500000.0;
    const double B0 = 0.5 * clipcurves::kScale, B1 = 0.75 * clipcurves::kScale;
    const double fa = (1.0 - 0.993) * A0 + A1 * fm, fb = (1.0 - 0.993) * B0 + B1 * fm;
    const double d3 = K5 * K3, d2 = K5 * K2;
    // D is carried times e1, so that the output stage's input is (D + D2) + e21 * D1.
    const double e1 = K21 * -9.26800656732889e-10, e21 = K21 * 1.85360131346578e-9 / e1;
    const double d19 = e1 * (K20 * K19), d13 = e1 * (K20 * K13);
    // The weights that A and B give, once per chunk while they stay.
    double qa = k18 * (1.0 + aa), qb = k18 * (1.0 - aa), twiceB = 2.0 * bb;
    // With fixed set, A and B have reached their fixed points and stay, with fixedI so has I;
    // their updates then leave the loop.
    double settledLevel = 0.0; // I times the output scale, once both stay
    auto tick = [&](int i, auto fixed, auto fixedI) __attribute__((always_inline))
    {
        const double v = samples[i];
        if constexpr (!decltype(fixed)::value) {
            aa = 0.993 * aa + fa;
            bb = 0.993 * bb + fb;
            qa = k18 * (1.0 + aa);
            qb = k18 * (1.0 - aa);
            twiceB = 2.0 * bb;
        }
        // What each state gives is taken first, so that a new state can take its old one's place.
        const double fromU = a8 * pu1 + a7 * pu2, fromQ = qb * pp1 + k18b * pq1;
        const double fromT = k15 * pt1, fromD = d19 * pt1 - (d3 * pD1 + d2 * pD2), fromA = pD2 + e21 * pD1;
        const double fromG = pG1 * fbG;
        const double u = v - fromU;
        const double p = k11 * (u - pu2) + 0.000829239653576842 * pu1;
        const double q = qa * p + fromQ;
        const double w = k10 * p;
        const double z = shapeSymmetric(q - w);
        const double t = w - z - fromT;
        const double D = d13 * t + fromD;
        const double G = shapeAsymmetricScaled(D + fromA, twiceB) - fromG;
        if constexpr (!decltype(fixedI)::value) {
            ii = 0.993 * ii + out;
            samples[i] = static_cast<float>(ii * (G + pG1) * oScale);
        } else {
            samples[i] = static_cast<float>((G + pG1) * settledLevel);
        }
        pu2 = pu1;
        pu1 = u;
        pp1 = p;
        pq1 = q;
        pt1 = t;
        pD2 = pD1;
        pD1 = D;
        pG1 = G;
    };
    int i = 0;
    // h settles to a fixed value; from then on its terms are kept and the loop skips it.
    for (; i < count; ++i) {
        const double hn = 0.993 * hh + biasTarget;
        if (hn == hh && outputReady)
            break;
        hh = hn;
        const double o = R * hh;
        const double Dd = Z + s * (R - o);
        fbG = (Z + s * (o - R)) / Dd;
        oScale = Z / Dd;
        outputReady = true;
        tick(i, std::false_type{}, std::false_type{});
    }
    // I settles within a few chunks; A and B follow the scream smoother, which takes longer.
    auto rest = [&](auto fixed, auto fixedI) __attribute__((always_inline))
    {
        for (; i < count; ++i)
            tick(i, fixed, fixedI);
    };
    const bool fixedAB = 0.993 * aa + fa == aa && 0.993 * bb + fb == bb;
    settledLevel = ii * oScale;
    if (0.993 * ii + out == ii) {
        if (fixedAB)
            rest(std::true_type{}, std::true_type{});
        else
            rest(std::false_type{}, std::true_type{});
    } else {
        if (fixedAB)
            rest(std::true_type{}, std::false_type{});
        else
            rest(std::false_type{}, std::false_type{});
    }
    h = hh;
    mA = aa;
    mB = bb;
    I = ii;
    u1 = pu1;
    u2 = pu2;
    p1 = pp1;
    q1 = pq1;
    t1 = pt1;
    D1 = pD1;
    D2 = pD2;
    G1 = pG1;
    feedbackG = fbG;
    outScale = oScale;
}

void ClipInfernoUnit::processPreStage(float* samples, int count)
{
    runPreStage(samples, count);
}

void ClipInfernoUnit::processCircuit(float* samples, int count)
{
    runCircuit(samples, count);
}

// Where the processor has them, the three-operand instructions spare the register copies
// that this many live states need; the arithmetic (no fused multiply-add) is the same.
BRAKMOR_HOT_LOOP void ClipInfernoUnit::process(float* samples, int count)
{
    runPreStage(samples, count);
    runCircuit(samples, count);
}
