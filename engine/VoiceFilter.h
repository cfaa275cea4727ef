#pragma once

// The voice's resonant low-pass: a one-pole cascade with feedback whose resonance
// follows a table indexed by the cutoff.
class VoiceFilter {
public:
    // resonanceTable: 65 entries over cutoff 0..1 (the engine's static table).
    explicit VoiceFilter(const double* resonanceTable) : res(resonanceTable) {}

    double tick(double cutoff, double resonance, double input, double frequencyTerm, double sampleRate);
    void reset() { s0 = s1 = s2 = 0.0; }

    double s0 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;

private:
    const double* res;
};
