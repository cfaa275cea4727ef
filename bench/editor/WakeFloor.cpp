// The floor under the idle program's figure: a process that does nothing but wake on a
// period, as the program's window loop does, for program-idle.sh to measure beside it.
//   brakmor_wake_floor [period ms]
#include <algorithm>
#include <cstdlib>
#include <poll.h>
#include <time.h>

int main(int argc, char** argv)
{
    const int periodMs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const timespec period{periodMs / 1000, long(periodMs % 1000) * 1000000};
    for (;;)
        ::ppoll(nullptr, 0, &period, nullptr);
}
