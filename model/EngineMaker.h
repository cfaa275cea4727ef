#pragma once
// The one place a front makes its engine: the engine itself reads nothing, so the user's
// stored settings and default pattern are read here and applied in the order a new
// instance has always taken them.
#include <memory>

#include "BrakmorSynth.h"

// A new engine with the user's stored settings, then the user's default pattern, applied.
std::unique_ptr<BrakmorSynth> makeEngine();
