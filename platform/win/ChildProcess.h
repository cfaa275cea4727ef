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

// Starts program with argv apart from this process, for as long as it likes: through a
// short-lived middle child, so nobody here waits for it and no zombie of it stays behind,
// and with no thread of ours that an unloaded module could leave running. Its descriptors
// from 3 up are closed. False when it could not be started.
bool startDetachedChild(const char* program, char* const argv[]);

// Ends a child of ours and reaps it, holding the caller a second at most: SIGTERM, a short
// grace, then SIGKILL.
void endChild(pid_t child);

} // namespace win
