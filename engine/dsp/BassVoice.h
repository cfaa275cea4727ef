#pragma once
#include <cmath>
#include <cstdint>

// Building blocks of the bass voice. Rates are written for 44.1 kHz; c is the per-sample
// rate factor 44100 / sample rate.
namespace bass_voice {

constexpr double kTwoPi = 6.283185306;
constexpr double kPi = 3.141592653;

// Rational saturation of the voice output: close to x for small x, about +-1 for large x.
inline double softClip(double x)
{
    const double ax = std::fabs(x);
    const double x2 = x * x;
    const double num = x * (2.39304178773957 + 2.42262961841169 * ax + (0.940350192593669 + 0.88080249764587 * ax) * x2);
    const double den = 2.39707251423435 + (2.36431790907668 + x2) * std::fabs(x + 0.876604976262445 * x * ax);
    return num / den;
}

// y = x * (1 - d) + y * d in single precision, d from a time constant at a sample rate.
struct FloatSmoother {
    float d = 0.0f;
    float y = 0.0f;
    void setTime(double seconds, double sampleRate) { d = float(std::exp(-2.0 * M_PI / (sampleRate * seconds))); y = 0.0f; }
    float step(float x) { y = x * (1.0f - d) + y * d; return y; }
};

// Filter envelope, amplifier, level envelope and decay envelope.
struct VoiceEnvelopes {
    double filterEnv = 0.0;
    double decayEnv = 2.5;
    double ampLevel = 0.0;
    double levelEnv = 1.0;
    double ampTarget = 0.0; // chosen by the last tick; the gate closing steps once more with it
    double ampRate = 0.0;

    void tick(bool accented, bool voiceOff, float decay, double c)
    {
        const double target = accented ? -1.75 : -1.0;
        const double rate = accented ? 9.000000136e-05f : 8.199999684e-06f;
        filterEnv += (target - filterEnv) * rate * c;
        ampTarget = voiceOff ? 0.0 : 1.0;
        ampRate = voiceOff ? 0.00400000019f : 0.8999999762f;
        ampLevel += (ampTarget - ampLevel) * ampRate * c;
        levelEnv += (0.0 - levelEnv) * 9.999999747e-06f * c;
        if (levelEnv < 0.5)
            levelEnv = 0.5;
        decayEnv *= double(decay) * 0.0005000000237f + 0.9994999766f;
    }
    // The gate closing gives the amplifier one more step at this sample's target and rate,
    // unscaled by the rate factor.
    void gateCloseStep() { ampLevel += (ampTarget - ampLevel) * ampRate; }
    void retrigger()
    {
        filterEnv = 0.0;
        levelEnv = 1.0;
        decayEnv = 4.0;
    }
};

// Accent: a peak that drives the cutoff sweep and a boost that drives the level.
struct AccentEnvelopes {
    double peak = 0.0;
    double boost = 0.0;
    double sweep = 0.0;
    double level = 0.0;

    void tick(double c)
    {
        if (peak > 0.0)
            peak -= 0.0004444444494f * c;
        else
            peak = 0.0;
        if (boost > 0.0)
            boost -= 0.0001500000071f * c;
        sweep += (peak - sweep) * 0.001440000022f * c;
        level += (boost - level) * 0.02999999933f * c;
    }
    void trigger()
    {
        boost = 0.6000000238f;
        if (sweep > 2.0)
            sweep = 2.0;
        peak = sweep + 2.0;
    }
};

// Three one-pole high-passes in a row, then a clamp: the older, thinner sound.
struct LegacyStage {
    double y[3] = {0.0, 0.0, 0.0};

    double process(double in, double k)
    {
        for (double& s : y) {
            s += (in - s) * k;
            in -= s;
        }
        return in < -1.0 ? -1.0 : (in > 1.0 ? 1.0 : in);
    }
    void reset() { y[0] = y[1] = y[2] = 0.0; }
};

// Per-sample factor that carries currentHz to targetHz (both shifted by the tuning) in
// samples steps; samples < 1 counts as one.
inline double glideFactor(double currentHz, double targetHz, double tuning, int32_t samples)
{
    const double u = 2.0 * tuning - 1.0;
    const double target = double(std::pow(2.0f, float(std::log2(targetHz) + u)));
    const double current = double(std::pow(2.0f, float(std::log2(currentHz) + u)));
    return std::exp(std::log(target / current) / double(samples < 1 ? 1 : samples));
}

// Cutoff before the envelopes: the CutOff knob's curve, then key tracking by the frequency.
inline double cutoffCurve(float cutOff)
{
    const float inner = (std::pow(2.0f, cutOff * 0.5f) - 1.0f) * 0.8f;
    return double(std::pow(2.0f, inner) - 0.987f);
}
inline double cutoffBase(double curve, double hz, double sampleRate)
{
    return curve + (hz / sampleRate) * 0.3300000131f;
}

// Resonance knob to the resonance term M.
inline double resonanceTerm(double r)
{
    return (std::sin(r * (M_PI / 2.0)) * 75.0 + 25.0) / 100.0;
}

} // namespace bass_voice
