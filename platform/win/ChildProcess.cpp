#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace win {

namespace {

// A dialog asked to end is gone in milliseconds; one that ignores the request is not waited
// for longer than this, nor is the end of one killed.
constexpr std::chrono::milliseconds kGrace{500};
constexpr std::chrono::milliseconds kPollStep{5};

// True once the child was reaped, or is no child of ours to reap.
bool reapedWithin(pid_t child, std::chrono::milliseconds patience)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const pid_t reaped = ::waitpid(child, nullptr, WNOHANG);
        if (reaped == child || (reaped < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kPollStep);
    }
}

} // namespace

pid_t startChild(const char* program, char* const argv[], const posix_spawn_file_actions_t* actions)
{
    posix_spawnattr_t attributes;
    if (!program || posix_spawnattr_init(&attributes) != 0)
        return -1;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = std::strchr(program, '/') ? posix_spawn(&pid, program, actions, &attributes, argv, environ)
                                                : posix_spawnp(&pid, program, actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

void endChild(pid_t child)
{
    if (child <= 0)
        return;
    // Until it is reaped its pid is ours, so neither signal can reach another process.
    ::kill(child, SIGTERM);
    if (reapedWithin(child, kGrace))
        return;
    ::kill(child, SIGKILL);
    if (!reapedWithin(child, kGrace))
        reapWhenDone(child); // held in the kernel, say on a lost network folder
}

void reapWhenDone(pid_t child)
{
    if (child <= 0)
        return;
    try {
        std::thread([child] {
            // Signals meant for the process go to its own threads, not to this one.
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the child stays a zombie until the process ends.
    }
}

} // namespace win
