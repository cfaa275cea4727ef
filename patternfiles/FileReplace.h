#pragma once
#include <cstddef>
#include <string>

// Writes bytes to a temporary file beside path and renames it over path only after every
// byte reached the disk and the file closed cleanly, so a failed write never truncates what
// was there. A new file gets the mode the umask gives; a file replaced keeps its permission
// bits and, where the user may give it, its group. A path that is a link of the user's own
// is written through. False when anything failed; no temporary file is left behind, unless
// the process ends mid-write (the temporary then has the name win::removeAbandonedTemporaries
// sweeps).
bool replaceFileWith(const std::string& path, const void* data, size_t size);
