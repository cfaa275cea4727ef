#pragma once
#include <cstdint>

// Per-instance editor settings kept outside the host's parameters, each 0..1.
enum HiddenParamId : int32_t { kViewSize = 0, kDarkMode = 1, kAlwaysImportWithParam = 2 };

struct HiddenParams {
    int32_t count = 3;
    double values[3] = {0.0, 0.0, 0.0};
};
