#include "ChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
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

// After a fork, before exec: only calls that are safe there.
void cleanSignalsForExec()
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s)
        ::sigaction(s, &byDefault, nullptr); // the C library's own two refuse, as with spawn
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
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
    // One held in the kernel past that (a lost network folder) stays a zombie: a thread
    // waiting for it could outlive a module that is unloaded.
    reapedWithin(child, kGrace);
}

bool startDetachedChild(const char* program, char* const argv[])
{
    // Closed by a successful exec; a byte through it says the exec failed.
    int failed[2];
    if (!program || ::pipe2(failed, O_CLOEXEC) != 0)
        return false;
    const pid_t middle = ::fork();
    if (middle == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild > 0)
            ::_exit(0);
        if (grandchild == 0) {
            cleanSignalsForExec();
            // Every descriptor from 3 up goes but the one that may still report.
            const unsigned report = unsigned(failed[1]);
            if (report > 3)
                ::close_range(3, report - 1, 0);
            ::close_range(report + 1, ~0U, 0);
            ::execvp(program, argv);
        }
        const char byte = 1;
        [[maybe_unused]] const ssize_t told = ::write(failed[1], &byte, 1);
        ::_exit(127);
    }
    ::close(failed[1]);
    if (middle > 0) {
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    char byte = 0;
    ssize_t got;
    while ((got = ::read(failed[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    ::close(failed[0]);
    return middle > 0 && got == 0;
}

} // namespace win
