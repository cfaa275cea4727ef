// Time from nothing to a usable instance, as a host sees it: dlopen of the module, its
// entry, the factory, then processor and controller created and initialised. Each trial
// runs in a fresh child process, so every trial pays the whole load.
//   brakmor_load_time [trials]
#include "RawVst3.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace brakmor::test::raw;

// A host context that answers no interface: the instance must manage without one.
struct NoHost {
    static tresult qi(void*, const void*, void** obj)
    {
        *obj = nullptr;
        return -1;
    }
    static uint32_t one(void*) { return 1; }
    void** vtable; // first, where a caller looks for it
    void* table[3] = {(void*)&qi, (void*)&one, (void*)&one};
    NoHost() : vtable(table) {}
};

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One trial; returns milliseconds, or a negative value when a step failed. With phases,
// prints the time at the end of each step.
double trial(bool phases = false)
{
    NoHost host;
    const auto t0 = std::chrono::steady_clock::now();
    void* handle = dlopen(BRAKMOR_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return -1.0;
    if (phases)
        std::printf("dlopen %.2f ms\n", since(t0));
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto factoryOf = reinterpret_cast<void* (*)()>(dlsym(handle, "GetPluginFactory"));
    if (!entry || !factoryOf || !entry(handle))
        return -2.0;
    void* factory = factoryOf();
    if (phases)
        std::printf("entry and factory %.2f ms\n", since(t0));
    void* component = nullptr;
    void* controller = nullptr;
    if (!factory ||
        call<tresult, const void*, const void*, void**>(factory, 6, kProcessorCid.b, kComponent.b, &component) != 0 ||
        call<tresult, void*>(component, 3, &host) != 0 ||
        (phases && std::printf("processor %.2f ms\n", since(t0)) < 0) ||
        call<tresult, const void*, const void*, void**>(factory, 6, kControllerCid.b, kEditController.b, &controller) !=
            0 ||
        call<tresult, void*>(controller, 3, &host) != 0)
        return -3.0;
    const auto t1 = std::chrono::steady_clock::now();
    call<tresult>(controller, 4); // terminate
    call<tresult>(component, 4);
    call<uint32_t>(controller, 2); // release
    call<uint32_t>(component, 2);
    call<uint32_t>(factory, 2);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "once") == 0) { // in this process, for a debugger
        std::printf("controller %.2f ms\n", trial(true));
        return 0;
    }
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<double> ms;
    for (int i = 0; i < trials; ++i) {
        int fds[2];
        if (pipe(fds) != 0)
            return 1;
        const pid_t child = fork();
        if (child == 0) {
            const double t = trial();
            if (write(fds[1], &t, sizeof t) != sizeof t)
                _exit(1);
            _exit(0); // no module exit or unload: a host's shutdown is not timed
        }
        close(fds[1]);
        double t = -4.0;
        if (read(fds[0], &t, sizeof t) != sizeof t)
            t = -4.0;
        close(fds[0]);
        waitpid(child, nullptr, 0);
        if (t < 0.0) {
            std::fprintf(stderr, "trial %d failed (%g)\n", i, t);
            return 1;
        }
        ms.push_back(t);
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "load + instantiate of processor and controller: median %.2f ms, worst %.2f ms, best %.2f ms (%d trials)\n",
        ms[ms.size() / 2], ms.back(), ms.front(), trials);
    return 0;
}
