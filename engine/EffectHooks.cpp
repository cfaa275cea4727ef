#include "BrakmorSynth.h"

// The distortion units' and the delay's side of construction, prepare and parameters.

void BrakmorSynth::effectsInit() {}

void BrakmorSynth::effectsPrepare() {}

void BrakmorSynth::distortionParam(uint32_t, double, float) {}

void BrakmorSynth::delayParam(uint32_t, double, float) {}

void BrakmorSynth::delayTempo(double) {}
