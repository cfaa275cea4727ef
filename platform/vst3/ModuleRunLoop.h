#pragma once
// The host's run loop as the module uses it. Hosts hand run loops out with objects that vouch
// for them for a while: an editor's frame while it is set, a component's host context until
// terminate, the factory's host context for the module's life. Each comes in with its owner
// and is given up when the owner goes; every timer and descriptor watch of a form is
// registered on the first one still vouched for, and moves to the next when it is given up.
// Some hosts destroy a frame's run loop with their last window and ignore reference counts,
// so a loop is never touched after its owner has withdrawn it. With none, timers wait:
// nothing of ours ticks them from another thread.
//
// The module answers in two forms at once in some hosts: as VST3 objects and, through a
// wrapper, as a plug-in of another format whose host offers loops of its own. Each form has
// its own set of run loops: a timer of one form ticking on the other's loop would run on
// another thread, outside the wrapper's lock, and touch an editor off its thread. Objects take
// the set of the form they are made for and keep it.
#include "IPlugView.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Steinberg {

class ModuleRunLoop {
public:
    // The set of the form the calling thread works for now.
    static ModuleRunLoop& instance();
    static ModuleRunLoop& vst3Form();
    static ModuleRunLoop& wrappedForm();

    // While one lives, this thread works for the wrapped form (the wrapper holds one around
    // every call it makes into the module). Nests.
    class WrappedScope {
    public:
        WrappedScope();
        ~WrappedScope();
        WrappedScope(const WrappedScope&) = delete;
        WrappedScope& operator=(const WrappedScope&) = delete;
    };
    static bool inWrappedScope();

    // Queries IRunLoop on the context on behalf of owner (any address that identifies it).
    // An owner has at most one run loop; a context without one withdraws what the owner gave
    // before. True when the owner vouches for a run loop afterwards.
    bool offer(const void* owner, FUnknown* context);
    // Unregisters everything from the owner's run loop if it is in use, and forgets it.
    // Call while the owner's host object still lives.
    void withdraw(const void* owner);
    // The run loop in use (borrowed) or null.
    Linux::IRunLoop* get();

    // Timers call these; registration happens now or as soon as a run loop arrives.
    void addTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds);
    void removeTimer(Linux::ITimerHandler* handler);

    // Descriptor watches, registered now or as soon as a run loop arrives.
    void addEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd);
    void removeEventHandler(Linux::IEventHandler* handler);
    size_t eventHandlerCount();

    // Withdraws every run loop (module exit); timers wait again.
    void reset();

    // Changes whenever a run loop starts serving the timers: a timer that sees it change
    // between two of its ticks may have missed ticks meanwhile.
    uint64_t servings() const { return started.load(std::memory_order_relaxed); }

    // For tests: one tick of every live timer, as the host would give.
    void tickAll();
    size_t timerCount();

private:
    struct Source {
        const void* owner;
        Linux::IRunLoop* loop; // the reference from the query, given back at withdrawal
    };
    struct Entry {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval milliseconds;
        bool registered;
    };
    struct Watch {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
        bool registered;
    };

    Linux::IRunLoop* inUse() const { return sources.empty() ? nullptr : sources.front().loop; }
    void registerAll(Linux::IRunLoop* loop);
    void unregisterAll(Linux::IRunLoop* loop);
    void withdrawLocked(const void* owner);

    // Held across calls into the host: a host may call back into us (same thread) while
    // registering, and another thread must not see a loop half filled. A run loop must
    // therefore not hold a lock of its own while it calls our handlers.
    std::recursive_mutex mutex;
    std::vector<Source> sources; // the front one is in use
    std::vector<Entry> timers;
    std::vector<Watch> watches;
    std::atomic<uint64_t> started{0};
};

} // namespace Steinberg
