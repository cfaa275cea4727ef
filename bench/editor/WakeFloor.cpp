// The floor under the idle program's figure: a process that does nothing but wake on a
// period, as the program's window loop does, for program-idle.sh to measure beside it. It
// polls what that loop polls (a socket like the X connection, a wake-up eventfd and a pipe
// like the quit signals'): each descriptor adds its share to every wake-up.
//   brakmor_wake_floor [period ms]
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const int periodMs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const timespec period{periodMs / 1000, long(periodMs % 1000) * 1000000};
    int connection[2];
    int quit[2];
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, connection) != 0 || ::pipe2(quit, O_CLOEXEC) != 0 ||
        wake < 0)
        return 1;
    pollfd watched[] = {{connection[0], POLLIN, 0}, {wake, POLLIN, 0}, {quit[0], POLLIN, 0}};
    for (;;)
        ::ppoll(watched, 3, &period, nullptr);
}
