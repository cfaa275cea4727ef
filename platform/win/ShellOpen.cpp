#include "ShellOpen.h"

#include "ChildProcess.h"

namespace win {

bool shellOpen(const std::string& target)
{
    if (target.empty())
        return false;
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The handler may run as long as the page is open, and gets none of the host's descriptors.
    return startDetachedChild(argv[0], argv);
}

} // namespace win
