#pragma once
#include <string>

// The shell's "open" of a document or an address with the user's default handler: xdg-open
// run with the target as its one argument, never through a shell, so no character of the
// target can change the command. Does not wait for the handler; true when it was started.
namespace win {
bool shellOpen(const std::string& target);
} // namespace win
