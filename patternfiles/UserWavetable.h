#pragma once
#include <array>
#include <optional>
#include <string>

// One period of the user wavetable and the table made by repeating it.
constexpr int kUserWavetablePeriod = 1024;
constexpr int kUserWavetableSize = 32768;

using WavetablePeriod = std::array<float, kUserWavetablePeriod>;

// The first 1024 sample values of a PCM WAV file (for a stereo file the first 512
// frames, interleaved); values the file lacks are 0. Nothing when the file cannot be
// opened or the reader refuses it.
std::optional<WavetablePeriod> readWavetablePeriod(const std::string& path);

// table[i] = period[i mod 1024] for the 32768 values of table.
void repeatWavetablePeriod(const WavetablePeriod& period, float* table);
