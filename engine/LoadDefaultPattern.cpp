#include "BrakmorSynth.h"

// The user's default pattern file is read by the pattern-file code.
void BrakmorSynth::LoadDefaultPattern() {}
