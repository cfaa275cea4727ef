#pragma once
#include <cstdint>
#include <vector>

#include "PatternMessage.h"

// One sound value that a pattern file carries: set through the controller link
// only when the import includes parameters.
struct ParamSetting {
    uint32_t id = 0;
    double value = 0.0;
};

// What a pattern-file reader found: the message to send as "PatternImport" and the
// values to set afterwards, in the order they are to be set.
struct ImportedPattern {
    PatternMessage message;
    std::vector<ParamSetting> params;
};
