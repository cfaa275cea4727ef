#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ImportedPattern.h"

// Reads ABL2 text; a file that announces itself as ABL3 is read as ABL3 instead.
// Nothing when the import is abandoned or the file holds no step line.
std::optional<ImportedPattern> ImportABL2Pattern(const std::string& path, int32_t importTarget);
std::optional<ImportedPattern> ImportABL3Pattern(const std::string& path, int32_t importTarget);
