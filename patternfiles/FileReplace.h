#pragma once
#include <cstddef>
#include <string>

// Writes bytes to a temporary file beside path and renames it over path only after every
// byte went out and the file closed cleanly, so a failed write never truncates what was
// there. A path that is a link of the user's own is written through. False when anything
// failed; no temporary file is left behind, unless the process ends mid-write (the
// temporary then has the name win::removeAbandonedTemporaries sweeps).
bool replaceFileWith(const std::string& path, const void* data, size_t size);
