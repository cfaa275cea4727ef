/*
 * Measures rendered signals for tests: level (root mean square, peak), pitch by spectral peak or
 * by zero crossings, the share of energy away from harmonics, and bitwise differences.
 * peakFrequency finds a coarse bin with a zero-padded FFTW transform and then refines it by
 * evaluating the windowed transform at single frequencies through the helpers in the unnamed
 * namespace. The functions share no state.
 */
#include "SignalAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace signal_analysis {

double rms(const float* x, size_t n)
{
    // Sums in double so long float signals do not lose precision; empty input gives 0.
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += double(x[i]) * x[i];
    return n ? std::sqrt(acc / double(n)) : 0.0;
}

double peakAbs(const float* x, size_t n)
{
    double m = 0.0;
    for (size_t i = 0; i < n; ++i)
        m = std::max(m, std::fabs(double(x[i])));
    return m;
}

namespace {

// Removes the mean first so a DC offset does not leak into the lowest bins, then applies a
// symmetric Hann window; entries from x.size() up to padded stay zero.
std::vector<double> hannWindowed(const std::vector<float>& x, size_t padded)
{
    std::vector<double> w(padded, 0.0);
    const size_t n = x.size();
    double mean = 0.0;
    for (float v : x)
        mean += v;
    mean /= double(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = (double(x[i]) - mean) * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1)));
    return w;
}

// Sums w[i]·e^(−2πi·f·i) with a phasor rotated by one step per sample; freqNorm is in cycles per
// sample, e.g. 441 Hz at 44100 Hz is 0.01.
double dtftMagnitude(const std::vector<double>& w, size_t n, double freqNorm)
{
    std::complex<double> acc = 0.0;
    const std::complex<double> rot = std::polar(1.0, -2.0 * M_PI * freqNorm);
    std::complex<double> z = 1.0;
    for (size_t i = 0; i < n; ++i) {
        acc += z * w[i];
        z *= rot;
        if ((i & 1023) == 1023)
            z /= std::abs(z); // keep the rotator on the unit circle
    }
    return std::abs(acc);
}

} // namespace

double peakFrequency(const std::vector<float>& x, double sampleRate, double lo, double hi)
{
    const size_t n = x.size();
    // Fewer than 16 samples give 0.
    if (n < 16)
        return 0.0;
    // Coarse: the strongest bin of a 4x zero-padded FFT inside [lo, hi].
    const size_t padded = 4 * n;
    std::vector<double> w = hannWindowed(x, padded);
    std::vector<fftw_complex> spec(padded / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(int(padded), w.data(), spec.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    w = hannWindowed(x, n); // the plan may have used the input as scratch
    // Bin width in Hz: 4096 samples at 48000 Hz pad to 16384, so one bin is about 2.93 Hz.
    const double bin = sampleRate / double(padded);
    // Starts at bin 1 at least, so DC is never picked; if no bin lies in [lo, hi], best stays at
    // this start.
    size_t best = std::max<size_t>(1, size_t(lo / bin));
    double bestMag = -1.0;
    for (size_t k = best; k < spec.size() && double(k) * bin <= hi; ++k) {
        const double m = spec[k][0] * spec[k][0] + spec[k][1] * spec[k][1];
        if (m > bestMag) {
            bestMag = m;
            best = k;
        }
    }
    // Fine: golden-section search of the windowed DTFT within one padded bin each side.
    double a = (double(best) - 1.0) * bin;
    double b = (double(best) + 1.0) * bin;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int it = 0; it < 30; ++it) {
        const double c = b - g * (b - a);
        const double d = a + g * (b - a);
        // Keeps the part of the interval on the side with the larger magnitude.
        if (dtftMagnitude(w, n, c / sampleRate) > dtftMagnitude(w, n, d / sampleRate))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

double crossingFrequency(const std::vector<float>& x, double sampleRate)
{
    double mean = 0.0;
    for (float v : x)
        mean += v;
    // max with 1 keeps an empty input from dividing by zero.
    mean /= double(std::max<size_t>(1, x.size()));
    double first = -1.0;
    double last = -1.0;
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        const double a = x[i - 1] - mean;
        const double b = x[i] - mean;
        if (a < 0.0 && b >= 0.0) {
            // Interpolates linearly between the two samples: a = −0.5, b = 0.5 puts the crossing
            // halfway, at i − 0.5.
            const double t = double(i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    }
    if (count < 2)
        return 0.0;
    // Counts crossing intervals over their span: 11 crossings spanning 1000 samples at 48000 Hz
    // give 10·48000/1000 = 480 Hz.
    return double(count - 1) * sampleRate / (last - first);
}

double inharmonicEnergyDb(const std::vector<float>& x, double sampleRate, double f0)
{
    const size_t n = x.size();
    std::vector<double> in(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * double(i) / double(n);
        // A periodic four-term Blackman-Harris window, the period being n rather than n − 1.
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        in[i] = double(x[i]) * w;
    }
    std::vector<fftw_complex> out(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(int(n), in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    const double bin = sampleRate / double(n);
    const double guard = 6.0; // bins around a harmonic that its window main lobe covers
    double total = 0.0;
    double away = 0.0;
    for (size_t k = 1; k < out.size(); ++k) { // DC is neither harmonic nor aliasing
        const double p = out[k][0] * out[k][0] + out[k][1] * out[k][1];
        const double f = double(k) * bin;
        // Nearest harmonic number: with f0 = 100 Hz and 10 Hz bins, 250 Hz gives h = 3 and lies 50
        // Hz from it, within the 60 Hz guard, so it counts as harmonic.
        const double h = std::round(f / f0);
        total += p;
        if (h < 1.0 || std::fabs(f - h * f0) > guard * bin)
            away += p;
    }
    // The 1e-300 floors keep the logarithm finite: silence gives 0 dB, and a signal with nothing
    // away from the harmonics gives a very large negative value.
    return 10.0 * std::log10(std::max(away, 1e-300) / std::max(total, 1e-300));
}

size_t differingSamples(const std::vector<float>& a, const std::vector<float>& b)
{
    // The length difference is counted first; memcmp then compares bits, so +0 and −0 differ while
    // identical NaNs match.
    size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += std::memcmp(&a[i], &b[i], sizeof(float)) != 0 ? 1 : 0;
    return n;
}

} // namespace signal_analysis
