#pragma once
// The edit controller's own state: version 3 and the three hidden editor settings.
#include <array>
#include <optional>

#include "IBStreamer.h"

namespace ControllerStateFormat {
constexpr Steinberg::int64 kVersion = 3;
constexpr int kValues = 3;
} // namespace ControllerStateFormat

// Slots beyond count are written as 0.0. False when a write fails.
bool writeControllerState(Steinberg::IBStreamer& out, const double* values, int count);
// All three values, as stored (the caller keeps those within 0..1); nothing on a wrong
// version or a short stream.
std::optional<std::array<double, ControllerStateFormat::kValues>> readControllerState(Steinberg::IBStreamer& in);
