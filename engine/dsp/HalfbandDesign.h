#pragma once

// Coefficients of a polyphase IIR half-band filter (two branches of first-order allpass
// sections) for a stop-band attenuation in dB and a transition width as a fraction of the
// sampling rate (0..0.5). Fills out and returns the coefficient count; out must hold it.
int designHalfbandCoefs(double* out, double attenuationDb, double transitionWidth);
double computeHalfbandCoef(int index, double k, double q, int order);
