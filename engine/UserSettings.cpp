#include "BrakmorSynth.h"

void BrakmorSynth::loadUserSettings() {}
