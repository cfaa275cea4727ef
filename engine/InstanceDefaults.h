#pragma once
// What a new instance takes from the user besides the factory values: the stored settings
// and the default pattern. The model reads them; the engine only applies them.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "sequencer/Pattern.h"

struct UserSettingValues {
    // Parameter values stored as they are, none of setParameter's effects following.
    std::vector<std::pair<uint32_t, float>> params;
    std::optional<int32_t> randomFlags;
    bool noBypassDetect = false;
};

struct DefaultPattern {
    std::unique_ptr<Pattern> pattern;
    // Set with setParameter in this order, before the pattern takes its place.
    std::vector<std::pair<uint32_t, double>> params;
};
