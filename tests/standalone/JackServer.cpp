#include "JackServer.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {
std::string failure;

// Until the server answers, every probe's refusal is expected: kept out of the log, so
// that what a failing test prints is its own.
std::atomic<bool> probing{false};

void printJackError(const char* message)
{
    if (!probing.load(std::memory_order_relaxed))
        std::fprintf(stderr, "%s\n", message);
}

std::string findJackd()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/jackd";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// JACK servers of one user share state in /dev/shm (the metadata database among it), and two
// coming up or going down at once can break each other's clients. One test server on the
// machine at a time: the lock is held until this process ends.
void waitForTheMachinesJackTurn()
{
    const int fd = ::open("/tmp/brakmor-test-jackd.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}
} // namespace

JackServer* JackServer::get()
{
    static std::unique_ptr<JackServer> server = [] {
        std::unique_ptr<JackServer> s(new JackServer);
        if (!s->start())
            s.reset();
        return s;
    }();
    return server.get();
}

const std::string& JackServer::why()
{
    return failure;
}

bool JackServer::start()
{
    const std::string jackd = findJackd();
    if (jackd.empty()) {
        failure = "jackd is not installed (Debian package jackd2)";
        return false;
    }
    waitForTheMachinesJackTurn();
    serverName = "brakmor-test-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);

    const std::string rate = std::to_string(kRate);
    const std::string period = std::to_string(kPeriod);
    // Synchronous, with a long client timeout: on a loaded machine a late client waits
    // instead of missing a period's MIDI or being dropped from the graph.
    std::vector<std::string> args = {jackd, "-r",    "-S", "-t", "10000", "-n",  serverName,
                                     "-d",  "dummy", "-r", rate, "-p",    period};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid = ::fork();
    if (pid == 0) {
        // A test process that crashes leaves no server behind: a stray one keeps a slot
        // of the few that JACK allows on the machine.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execv(jackd.c_str(), argv.data());
        ::_exit(127);
    }
    const int spawned = pid > 0 ? 0 : -1;
    if (spawned != 0) {
        pid = -1;
        failure = "jackd could not be started";
        return false;
    }
    // Ready once a client can connect.
    jack_set_error_function(printJackError);
    probing = true;
    struct EndProbing {
        ~EndProbing() { probing = false; }
    } endProbing;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        jack_status_t status{};
        if (jack_client_t* c = jack_client_open("brakmor-probe", JackNoStartServer, &status)) {
            jack_client_close(c);
            return true;
        }
        int exitStatus = 0;
        if (::waitpid(pid, &exitStatus, WNOHANG) == pid) {
            pid = -1;
            failure = "jackd exited at start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    failure = "jackd did not come up";
    return false;
}

JackServer::~JackServer()
{
    end();
}

void JackServer::end()
{
    if (pid <= 0)
        return;
    const pid_t server = std::exchange(pid, -1);
    ::kill(server, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(server, &status, WNOHANG) == server)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(server, SIGKILL);
    ::waitpid(server, &status, 0);
}
