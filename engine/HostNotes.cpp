#include "BrakmorSynth.h"

void BrakmorSynth::recordHeldKeys() {}
