#pragma once
#include <optional>
#include <string>

#include "InstanceDefaults.h"

// The user's default pattern from an own pattern file: the pattern with its name (a stored
// "default" takes the file's name), and the values it sets, leaving Slide Time and the
// session's own (Pattern Trigger, SyncType, Internal Tempo, Record Pattern) alone. Values
// outside 0..1 are reported on standard output and read as 0. Nothing when the file cannot
// be read or is refused.
std::optional<DefaultPattern> readDefaultPattern(const std::string& path);
