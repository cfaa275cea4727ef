/*
 * Writes and reads the controller's state as a version number followed by exactly kValues doubles,
 * so a stream always has the same length whatever count the writer was given.
 */
#include "ControllerState.h"

using namespace Steinberg;

bool writeControllerState(IBStreamer& out, const double* values, int count)
{
    if (!out.writeInt64(ControllerStateFormat::kVersion))
        return false;
    for (int i = 0; i < ControllerStateFormat::kValues; ++i)
        if (!out.writeDouble(values && i < count ? values[i] : 0.0))
            return false;
    return true;
}

std::optional<std::array<double, ControllerStateFormat::kValues>> readControllerState(IBStreamer& in)
{
    int64 version = 0;
    // Any other version is refused outright rather than read in part.
    if (!in.readInt64(version) || version != ControllerStateFormat::kVersion)
        return std::nullopt;
    std::array<double, ControllerStateFormat::kValues> values{};
    for (double& v : values)
        if (!in.readDouble(v))
            return std::nullopt;
    return values;
}
