#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ImportedPattern.h"

// Reads a Phoscyon XML pattern ("phptr"). It carries no sound values.
std::optional<ImportedPattern> importPhoscyonPattern(const std::string& path, int32_t importTarget);
