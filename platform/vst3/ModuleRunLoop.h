#pragma once
// The one host run loop of the module, taken from whichever context offers it first
// (the factory's host context, a component's host context or an editor frame).
// Timers made before it exists wait; nothing of ours ticks them from another thread.
#include "IPlugView.h"

#include <mutex>
#include <vector>

namespace Steinberg {

class ModuleRunLoop {
public:
    static ModuleRunLoop& instance();

    // Queries IRunLoop on the object; keeps it if none is kept yet. True when one is kept afterwards.
    bool offer(FUnknown* context);
    // The kept run loop (borrowed) or null.
    Linux::IRunLoop* get();

    // Timers call these; registration happens now or as soon as a run loop arrives.
    void addTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds);
    void removeTimer(Linux::ITimerHandler* handler);

    // Descriptor watches, registered now or as soon as a run loop arrives.
    void addEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd);
    void removeEventHandler(Linux::IEventHandler* handler);
    size_t eventHandlerCount();

    // Unregisters every timer and lets the run loop go (module exit); timers wait again.
    void reset();

    // For tests: one tick of every live timer, as the host would give.
    void tickAll();
    size_t timerCount();

private:
    struct Entry {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval milliseconds;
        bool registered;
    };

    std::mutex mutex;
    Linux::IRunLoop* runLoop = nullptr; // one reference held
    std::vector<Entry> timers;
    struct Watch {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
        bool registered;
    };
    std::vector<Watch> watches;
};

} // namespace Steinberg
