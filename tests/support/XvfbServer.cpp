#include "XvfbServer.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brakmor::test {

namespace {

std::string reason;

bool findProgram(const char* name, std::string& path)
{
    const char* env = std::getenv("PATH");
    std::string dirs = env ? env : "/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= dirs.size()) {
        size_t end = dirs.find(':', pos);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(pos, end - pos) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            return true;
        }
        pos = end + 1;
    }
    return false;
}

} // namespace

class XvfbStarter {
public:
    static std::unique_ptr<XvfbServer> start();
};

XvfbServer* XvfbServer::shared()
{
    static std::unique_ptr<XvfbServer> server = XvfbStarter::start();
    return server.get();
}

const std::string& XvfbServer::why()
{
    return reason;
}

XvfbServer::~XvfbServer()
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

std::unique_ptr<XvfbServer> XvfbStarter::start()
{
    std::string program;
    if (!findProgram("Xvfb", program)) {
        reason = "Xvfb is not installed (Debian package xvfb)";
        return nullptr;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        reason = "no pipe for Xvfb";
        return nullptr;
    }
    // Xvfb picks a free display itself and writes its number to the descriptor. The screen
    // holds the editor's window whole at 200 % (1820 x 1220): the server exposes, and lets us
    // read, only what lies on it. The pointer starts in its middle, right of the dialogs that
    // open at its top left, where it would light what it rests on.
    std::string fdText = std::to_string(fds[1]);
    const char* argv[] = {program.c_str(), "-displayfd", fdText.c_str(), "-screen",  "0",
                          "2304x1536x24",  "-nolisten",  "tcp",          "-noreset", nullptr};
    const pid_t parentPid = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // The server dies with the test program, however that ends, and keeps off its output.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parentPid)
            ::_exit(1);
        ::close(fds[0]);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(program.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        reason = "Xvfb could not be started";
        return nullptr;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 10000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number.push_back(c);
    }
    ::close(fds[0]);
    if (number.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        reason = "Xvfb did not report a display";
        return nullptr;
    }
    auto server = std::make_unique<XvfbServer>();
    server->pid = pid;
    server->name = ":" + number;
    return server;
}

XvfbServer* XvfbServer::sharedForPlugins()
{
    XvfbServer* server = shared();
    if (server)
        setenv("DISPLAY", server->display().c_str(), 1);
    return server;
}

} // namespace brakmor::test
