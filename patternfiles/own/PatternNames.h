#pragma once
#include <cstddef>
#include <string>

// The text after the last '/' or '\' of a path, up to the last '.' of that text,
// cut to 24 bytes; empty when that text has no '.'.
std::string patternNameFromPath(const std::string& path);
