#include "ShellOpen.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace win {

bool shellOpen(const std::string& target)
{
    if (target.empty())
        return false;
    // Built before the fork: the child only calls what is safe after a fork.
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // A grandchild runs the handler, so nobody has to wait for it and no zombie is left
        // in the host's process.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::close_range(3, ~0U, 0);
            ::execvp(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace win
