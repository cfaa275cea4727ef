#pragma once
#include <cfloat>
#include <cmath>

// A stored setting is used only when it fits the float it becomes: anything else (not a
// number, or beyond a float's range, which would turn into infinity) counts as missing.
inline bool usableSetting(double v)
{
    return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX);
}
