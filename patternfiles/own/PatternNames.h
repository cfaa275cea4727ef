#pragma once
#include <cstddef>
#include <string>

// Cuts text to at most maxBytes without splitting a UTF-8 character.
std::string cutUtf8(const std::string& text, std::size_t maxBytes);

// The text after the last '/' or '\' of a path, up to the last '.' of that text,
// cut to 24 bytes; empty when that text has no '.'.
std::string patternNameFromPath(const std::string& path);
