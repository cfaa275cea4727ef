/*
 * Timer::create returns a RunLoopTimer that registers itself with the module's ModuleRunLoop when
 * it is constructed. Each tick compares the loop's servings() count with the count seen at the
 * previous tick to set resumed(). stop() clears the callback and unregisters once.
 */
#include "Timer.h"

#include "ModuleRunLoop.h"

#include <cstdint>

namespace Steinberg {

namespace {

class RunLoopTimer : public Timer, public Linux::ITimerHandler {
public:
    // Stays with the form it was made for, whoever stops it.
    RunLoopTimer(ITimerCallback* cb, uint32 ms) : callback(cb), interval(ms), loops(ModuleRunLoop::instance())
    {
        loops.addTimer(this, interval);
    }
    ~RunLoopTimer() override { stop(); }

    void stop() override
    {
        // The callback doubles as the running flag, so a second stop(), including the one in the
        // destructor, does nothing.
        if (callback) {
            callback = nullptr;
            loops.removeTimer(this);
        }
    }
    uint32 getInterval() const override { return interval; }
    bool resumed() const override { return firstOnLoop; }

    void onTimer() override
    {
        const uint64_t servings = loops.servings();
        // seen starts at UINT64_MAX, so the first tick ever reports resumed; after that, only a
        // change in servings() between ticks does.
        firstOnLoop = servings != seen;
        seen = servings;
        if (callback)
            callback->onTimer(this);
    }

    REFCOUNT_METHODS(Timer)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(Timer)

private:
    ITimerCallback* callback;
    uint32 interval;
    ModuleRunLoop& loops;
    // Ticked on one thread at a time: the loop's.
    uint64_t seen = UINT64_MAX; // no tick yet
    bool firstOnLoop = false;
};

} // namespace

Timer* Timer::create(ITimerCallback* callback, uint32 intervalMilliseconds)
{
    if (!callback || intervalMilliseconds == 0)
        return nullptr;
    return new RunLoopTimer(callback, intervalMilliseconds);
}

} // namespace Steinberg
