#pragma once
#include <array>
#include <optional>
#include <string>

// One period of the user wavetable.
constexpr int kUserWavetablePeriod = 1024;

using WavetablePeriod = std::array<float, kUserWavetablePeriod>;

// The first 1024 sample values of a PCM WAV file (for a stereo file the first 512
// frames, interleaved); values the file lacks are 0. Nothing when the file cannot be
// opened or the reader refuses it.
std::optional<WavetablePeriod> readWavetablePeriod(const std::string& path);
