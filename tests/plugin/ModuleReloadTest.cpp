// A host may unload the module and load it again any number of times, with the editor drawn in
// between. The cycles run in a host process of their own that links no GUI library, so that the
// libraries the module brings leave with it; a hang there fails here instead of blocking.
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

struct Outcome {
    bool finished = false; // false: killed after the time limit
    int status = 0;
    std::string output; // stdout and stderr together
};

Outcome runHost(const char* form, int cycles)
{
    Outcome result;
    int fds[2];
    if (::pipe(fds) != 0)
        return result;
    const std::string count = std::to_string(cycles);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(BRAKMOR_RELOAD_HOST, BRAKMOR_RELOAD_HOST, form, BRAKMOR_VST3_MODULE, count.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    // Generous: a sanitised build on a loaded machine is slow, a hang never ends.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool open = pid > 0;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            open = false;
        else
            result.output.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    if (pid <= 0)
        return result;
    if (open)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, &result.status, 0);
    result.finished = !open;
    return result;
}

class ModuleReload : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(ModuleReload, ThreeLoadDrawUnloadCyclesRunCleanly)
{
    if (!brakmor::test::XvfbServer::sharedForPlugins())
        GTEST_SKIP() << "no X server for window tests: " << brakmor::test::XvfbServer::why();
    const Outcome run = runHost(GetParam(), 3);
    ASSERT_TRUE(run.finished) << "the host hung; it said:\n" << run.output;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << (WIFSIGNALED(run.status) ? "killed by signal " + std::to_string(WTERMSIG(run.status))
                                    : "exit status " + std::to_string(WEXITSTATUS(run.status)))
        << "; it said:\n"
        << run.output;
    EXPECT_NE(run.output.find("cycle 3 drawn and unloaded"), std::string::npos) << run.output;
    for (const char* complaint : {"GLib", "WARNING", "CRITICAL", "Pango"})
        EXPECT_EQ(run.output.find(complaint), std::string::npos) << complaint << " in:\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(BothEntries, ModuleReload, ::testing::Values("vst3", "vst2"));
