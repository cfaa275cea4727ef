#pragma once
#include <spawn.h>
#include <sys/types.h>

// The programs the process starts: file dialogs, the handler of an address. A child inherits
// what the starting thread blocks and ignores (the program blocks its quit signals in every
// thread; a host may ignore SIGPIPE or SIGHUP), and then neither the desktop, nor a closed
// terminal, nor we could end it. So every child starts with no signal blocked and every
// signal at its default.
namespace win {

// Starts program with argv (its own name first, then a null) and the file actions, if any;
// a name without a '/' is looked up in PATH. The child's pid; -1 when it could not start.
pid_t startChild(const char* program, char* const argv[], const posix_spawn_file_actions_t* actions = nullptr);

// Ends a child of ours and reaps it, holding the caller a second at most: SIGTERM, a short
// grace, then SIGKILL. One that is still not gone after that is reaped when it is.
void endChild(pid_t child);

// Reaps a child when it ends, on a thread of its own: the caller never waits for it, and it
// leaves no zombie behind.
void reapWhenDone(pid_t child);

} // namespace win
