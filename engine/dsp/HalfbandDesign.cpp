/*
 * Designs the allpass coefficients of a polyphase IIR half-band filter. designHalfbandCoefs turns
 * the transition width into the parameters k and q and the attenuation into an odd filter order,
 * then computeHalfbandCoef evaluates each coefficient from two series in q, a sine series over a
 * cosine series.
 */
#include "HalfbandDesign.h"
#include <cmath>
#include <numbers>

namespace {
// x to a non-negative integer power by repeated squaring, for the exponents j(j+1) and j*j of the
// series.
double ipow(double x, long long n)
{
    double r = 1.0;
    while (n > 0) {
        if (n & 1)
            r *= x;
        x *= x;
        n >>= 1;
    }
    return r;
}
} // namespace

double computeHalfbandCoef(int index, double k, double q, int order)
{
    constexpr double pi = std::numbers::pi;
    const int c = index + 1;
    double num = 0.0;
    for (long long j = 0;; ++j) {
        const double sign = (j & 1) ? -1.0 : 1.0;
        const double term = sign * ipow(q, j * (j + 1)) * std::sin((2 * j + 1) * c * pi / order);
        num += term;
        // Stops once a term is negligible; the negated test also stops on a NaN term instead of
        // looping.
        if (!(std::fabs(term) > 1e-100))
            break;
    }
    num *= std::pow(q, 0.25);

    double den = 0.5;
    for (long long j = 1;; ++j) {
        const double sign = (j & 1) ? -1.0 : 1.0;
        const double term = sign * ipow(q, j * j) * std::cos(2 * j * c * pi / order);
        den += term;
        if (!(std::fabs(term) > 1e-100))
            break;
    }

    const double ww = (num / den) * (num / den);
    const double x = std::sqrt((1.0 - ww * k) * (1.0 - ww / k)) / (1.0 + ww);
    return (1.0 - x) / (1.0 + x);
}

int designHalfbandCoefs(double* out, double attenuationDb, double transitionWidth)
{
    constexpr double pi = std::numbers::pi;
    const double t = std::tan((1.0 - 2.0 * transitionWidth) * pi / 4.0);
    const double k = t * t;
    const double kk = std::pow(1.0 - k * k, 0.25);
    const double e = (1.0 - kk) / (2.0 * (1.0 + kk));
    const double e4 = e * e * e * e;
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));

    const double p = std::pow(10.0, -attenuationDb / 10.0);
    const double r = p / (1.0 - p);
    // The order that reaches the attenuation, then made odd and at least 3, so count = (order - 1)
    // / 2 is at least 1 and out always gets a coefficient.
    int order = static_cast<int>(std::ceil(std::log(r * r / 16.0) / std::log(q)));
    if (order % 2 == 0)
        ++order;
    if (order == 1)
        order = 3;

    const int count = (order - 1) / 2;
    for (int i = 0; i < count; ++i)
        out[i] = computeHalfbandCoef(i, k, q, order);
    return count;
}
