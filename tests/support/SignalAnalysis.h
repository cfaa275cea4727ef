#pragma once
#include <cstddef>
#include <vector>

// Measurements for DSP tests: pitch, level and spectral purity of rendered signals.
namespace signal_analysis {

double rms(const float* x, size_t n);
double peakAbs(const float* x, size_t n);

// Frequency in Hz of the strongest component between lo and hi (Hann-windowed DTFT,
// refined to a small fraction of a bin).
double peakFrequency(const std::vector<float>& x, double sampleRate, double lo, double hi);

// Frequency from the mean spacing of upward zero crossings (DC removed first).
double crossingFrequency(const std::vector<float>& x, double sampleRate);

// Energy of the parts of the spectrum that are not near a harmonic of f0, in dB relative
// to the total energy (Blackman-Harris window, FFT).
double inharmonicEnergyDb(const std::vector<float>& x, double sampleRate, double f0);

// How many samples differ bit for bit (NaN equals only the same NaN); each missing or extra
// sample counts as one.
size_t differingSamples(const std::vector<float>& a, const std::vector<float>& b);

} // namespace signal_analysis
