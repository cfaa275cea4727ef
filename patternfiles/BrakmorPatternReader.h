#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ImportedPattern.h"

// Reads an own "303" pattern file for the editor; nothing when the file is ignored.
std::optional<ImportedPattern> importBrakmorPattern(const std::string& path, int32_t importTarget);
