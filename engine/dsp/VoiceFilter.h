#pragma once
#include <algorithm>

// The voice's resonant low-pass: a one-pole cascade with feedback whose resonance
// follows a table indexed by the cutoff.
class VoiceFilter {
public:
    // resonanceTable: 65 entries over cutoff 0..1 (the engine's static table).
    explicit VoiceFilter(const double* resonanceTable) : res(resonanceTable) {}

    // Coefficients were tuned at 44.1 kHz; higher rates scale them down, lower ones keep them.
    static double rateScale(double sampleRate)
    {
        const double f = 44100.0 / sampleRate;
        return f > 1.2 ? 1.0 : f;
    }

    double tick(double cutoff, double resonance, double input, double frequencyTerm, double sampleRate)
    {
        return tick(cutoff, resonance, input, frequencyTerm, sampleRate, rateScale(sampleRate));
    }
    // With the rate's scale worked out once for a block: a double, or UnitRate at 44.1 kHz.
    template <class Scale>
    __attribute__((always_inline)) double tick(double cutoff, double resonance, double input, double frequencyTerm,
                                               double sampleRate, Scale scale);
    void reset() { s0 = s1 = s2 = 0.0; }

    double s0 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;

private:
    const double* res;
};

// Inline: it runs once per output sample.
template <class Scale>
__attribute__((always_inline)) inline double VoiceFilter::tick(double c, double r, double x, double w, double sr,
                                                               Scale f)
{
    // Written so that NaN lands on the low end: the cutoff becomes a table index.
    c = std::min(c, double(0.6999999881f));
    c = c > double(0.009999999776f) ? c : double(0.009999999776f);
    r = std::min(r, 1.0);
    r = r > 0.0 ? r : 0.0;
    const double o = w / sr;

    const int i = int(c * 64.0);
    const double* t0 = res + i;
    const double t = t0[0] + (t0[1] - t0[0]) * (c * 64.0 - i);

    double k = (r * (0.9649999738f - o * 0.9750000238f) + t * (o * 0.4199999869f + 0.02300000004f)) * 1.00999999f;
    if (c < 0.05000000075f)
        k *= 2.0 * c + 0.8999999762f;

    const double v = (1.0 - k) / f;
    const double a = f * c;
    const double q = v * f;

    // The four poles after the first are linear in its output: their gains are worked out
    // aside, so a sample waits on two multiplies rather than on the whole cascade.
    const double p1 = 1.0 - q * a;
    const double p3 = p1 * p1 * p1;
    const double toS1 = p3 * (1.0 - v * a);
    const double toY = a * (1.0 + p1 + p1 * p1 + p3 + toS1);
    const double x1 = (x - s1 * q - s0) * a + s1;
    s2 = -(x1 * p3 * v);
    s1 = x1 * toS1;
    const double y = s0 + x1 * toY;
    s0 = y;
    return y;
}
