#include "ShellOpen.h"

#include "ChildProcess.h"

#include <spawn.h>

namespace win {

bool shellOpen(const std::string& target)
{
    if (target.empty())
        return false;
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The handler gets none of the host's descriptors.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const pid_t child = startChild(argv[0], argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (child < 0)
        return false;
    // The handler may run as long as the page is open: nobody here waits for it, and no
    // zombie of it is left in the host's process.
    reapWhenDone(child);
    return true;
}

} // namespace win
