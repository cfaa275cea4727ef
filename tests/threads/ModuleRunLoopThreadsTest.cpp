// The module's run loops under two threads: a VST 2 host may make the processor (and its timer)
// on one thread while it opens and closes the editor, whose frame brings and takes a run loop,
// on another. A run loop given up is never called again, and nothing is left on any.
// BRAKMOR_STRESS_SECONDS sets the run's length (1 s by default).
#include "ModuleRunLoop.h"
#include "Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace {

std::atomic<int> deadCalls{0};

class SharedLoop : public FObject, public Linux::IRunLoop {
public:
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor) override
    {
        std::lock_guard lock(mutex);
        touched();
        watches.push_back(handler);
        return kResultOk;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        std::lock_guard lock(mutex);
        touched();
        return std::erase(watches, handler) ? kResultOk : kInvalidArgument;
    }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        std::lock_guard lock(mutex);
        touched();
        timers.push_back(handler);
        return kResultOk;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        std::lock_guard lock(mutex);
        touched();
        return std::erase(timers, handler) ? kResultOk : kInvalidArgument;
    }
    void die()
    {
        std::lock_guard lock(mutex);
        dead = true;
    }
    size_t held()
    {
        std::lock_guard lock(mutex);
        return timers.size() + watches.size();
    }

    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)

private:
    void touched()
    {
        if (dead)
            ++deadCalls;
    }
    std::mutex mutex;
    bool dead = false;
    std::vector<Linux::ITimerHandler*> timers;
    std::vector<Linux::IEventHandler*> watches;
};

struct Watcher : FObject, Linux::IEventHandler {
    void onFDIsSet(Linux::FileDescriptor) override {}
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)
};

struct Idle : ITimerCallback {
    void onTimer(Timer*) override {}
};

double stressSeconds()
{
    const char* text = std::getenv("BRAKMOR_STRESS_SECONDS");
    const double s = text ? std::atof(text) : 0.0;
    return s > 0.0 ? s : 1.0;
}

} // namespace

TEST(ModuleRunLoopThreads, RunLoopsComeAndGoWhileTimersAndWatchesComeAndGo)
{
    auto& module = ModuleRunLoop::instance();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    std::atomic<bool> done{false};
    // The last loops given up, kept: a late call is counted, not a crash.
    std::vector<IPtr<SharedLoop>> graveyard(1024);
    size_t buried = 0;
    IPtr<SharedLoop> contextLoop = owned(new SharedLoop);

    // The editor's thread: frames bring run loops and take them away again.
    std::thread editor([&] {
        int frame = 0;
        while (!done.load()) {
            IPtr<SharedLoop> loop = owned(new SharedLoop);
            module.offer(&frame, loop->unknownCast());
            IPtr<Watcher> watcher = owned(new Watcher);
            module.addEventHandler(watcher, 3);
            std::this_thread::yield();
            module.removeEventHandler(watcher);
            module.withdraw(&frame);
            loop->die();
            graveyard[buried++ % graveyard.size()] = loop;
        }
    });
    // The host's main thread: instances (with their timers) made and destroyed, a component's
    // context loop given at initialize and taken at terminate.
    int component = 0;
    Idle idle;
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end || rounds < 100) {
        if (rounds % 3 == 0)
            module.offer(&component, contextLoop->unknownCast());
        Timer* timer = Timer::create(&idle, 10);
        std::this_thread::yield();
        timer->stop();
        timer->release();
        if (rounds % 3 == 2)
            module.withdraw(&component);
        ++rounds;
    }
    done = true;
    editor.join();
    module.withdraw(&component);

    EXPECT_EQ(deadCalls.load(), 0) << "a run loop was called after it was given up";
    EXPECT_EQ(contextLoop->held(), 0u);
    for (const auto& loop : graveyard) {
        if (loop) {
            EXPECT_EQ(loop->held(), 0u);
        }
    }
    EXPECT_EQ(module.timerCount(), 0u);
    EXPECT_EQ(module.eventHandlerCount(), 0u);
    EXPECT_EQ(module.get(), nullptr);
}
