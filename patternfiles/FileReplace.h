#pragma once
#include <cstddef>
#include <string>

// Writes bytes to a temporary file beside path and renames it over path only after every
// byte went out and the file closed cleanly, so a failed write never truncates what was
// there. False when anything failed; no temporary file is left behind.
bool replaceFileWith(const std::string& path, const void* data, size_t size);
