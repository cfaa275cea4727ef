#pragma once
// The files the program keeps from one run to the next: its state, its two registry keys and
// the user's default pattern. Start-up tidies them before any of them is read.
#include <string>
#include <vector>

namespace keptfiles {

// Removes the temporary files that writes of them left behind in a process killed mid-write.
void removeAbandonedTemporaries();

// Moves path to a name beside it that says it could not be read, never over another file;
// the new path, or empty when it could not be moved.
std::string moveAside(const std::string& path);

// What the user is told about a kept file that could not be read, in lines that fit the
// window: movedTo is where it went, empty when it stayed.
std::string unreadableNote(const char* what, const std::string& path, const std::string& movedTo);

// Moves each registry key file that cannot be read whole out of the way of the program's
// writes, which would go over it; a note for the user about each.
std::vector<std::string> setAsideUnreadableKeys();

} // namespace keptfiles
