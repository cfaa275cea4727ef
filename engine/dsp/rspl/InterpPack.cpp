/*
 * Builds the polyphase coefficient table. For each of kNbrPhases fractional offsets it samples a
 * Kaiser-windowed sinc at the kNbrTaps tap positions and scales the taps to sum to 1. It stores
 * each phase's taps together with their difference from the next phase, so interpolate can add q
 * times that difference.
 */
#include "InterpPack.h"

#include <cmath>

namespace rspl {
namespace {

// Power series: each term is the previous one times (x/(2k))², and it stops once a term falls
// below 1e-17 of the sum.
double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 40; ++k) {
        const double h = x / (2.0 * k);
        term *= h * h;
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// Low-pass at the table's Nyquist frequency, Kaiser window over the kernel span.
double kernel(double t)
{
    constexpr double kBeta = 7.0;
    constexpr double kHalfSpan = InterpPack::kNbrTaps / 2;
    if (std::fabs(t) >= kHalfSpan)
        return 0.0;
    const double r = t / kHalfSpan;
    const double w = besselI0(kBeta * std::sqrt(1.0 - r * r)) / besselI0(kBeta);
    const double s = t == 0.0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
    return s * w;
}

void fillPhase(double frac, double* out)
{
    double sum = 0.0;
    for (int k = 0; k < InterpPack::kNbrTaps; ++k) {
        // Tap k lies k - kTapsBefore - frac samples from the read point; with frac 0.25, tap 7
        // sits at -0.25.
        out[k] = kernel(double(k - InterpPack::kTapsBefore) - frac);
        sum += out[k];
    }
    for (int k = 0; k < InterpPack::kNbrTaps; ++k)
        out[k] /= sum; // unity gain at DC for every phase
}

} // namespace

InterpPack::InterpPack()
{
    double cur[kNbrTaps];
    double next[kNbrTaps];
    for (int p = 0; p < kNbrPhases; ++p) {
        fillPhase(double(p) / kNbrPhases, cur);
        // For the last phase this is frac 1.0, the kernel shifted one whole sample, so the blend
        // stays continuous as q approaches 1.
        fillPhase(double(p + 1) / kNbrPhases, next);
        for (int k = 0; k < kNbrTaps; ++k) {
            phases[p].coef[k] = float(cur[k]);
            phases[p].delta[k] = float(next[k] - cur[k]);
        }
    }
}

} // namespace rspl
