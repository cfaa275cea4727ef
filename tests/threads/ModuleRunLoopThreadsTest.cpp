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
        return add(watches, handler);
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override { return remove(watches, handler); }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override { return add(timers, handler); }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override { return remove(timers, handler); }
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
    template <typename Handler>
    tresult add(std::vector<Handler*>& list, Handler* handler)
    {
        std::lock_guard lock(mutex);
        touched();
        list.push_back(handler);
        return kResultOk;
    }
    template <typename Handler>
    tresult remove(std::vector<Handler*>& list, Handler* handler)
    {
        std::lock_guard lock(mutex);
        touched();
        return std::erase(list, handler) ? kResultOk : kInvalidArgument;
    }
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

// A host's loop that its own thread ticks; it holds what it ticks.
class TickedLoop : public FObject, public Linux::IRunLoop {
public:
    tresult registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override { return kResultOk; }
    tresult unregisterEventHandler(Linux::IEventHandler*) override { return kResultOk; }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        std::lock_guard lock(mutex);
        handler->addRef();
        timers.push_back(handler);
        return kResultOk;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        std::lock_guard lock(mutex);
        if (!std::erase(timers, handler))
            return kInvalidArgument;
        handler->release();
        return kResultOk;
    }
    void tick()
    {
        std::vector<Linux::ITimerHandler*> due;
        {
            std::lock_guard lock(mutex);
            for (Linux::ITimerHandler* t : timers) {
                t->addRef();
                due.push_back(t);
            }
        }
        for (Linux::ITimerHandler* t : due) {
            t->onTimer();
            t->release();
        }
    }

    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)

private:
    std::mutex mutex;
    std::vector<Linux::ITimerHandler*> timers;
};

// Counts ticks that came on a thread other than the one whose objects made the timer.
struct FormTimers : ITimerCallback {
    void onTimer(Timer*) override
    {
        if (std::this_thread::get_id() != thread)
            ++foreign;
        else
            ++ticks;
    }
    std::thread::id thread;
    std::atomic<int> foreign{0};
    int ticks = 0;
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

// A VST3 host and a VST 2 host in one process, each on its own thread with its own loop, both
// making and ticking timers of the module: no timer ever ticks on the other form's thread.
TEST(ModuleRunLoopThreads, TheTwoFormsTimersStayOnTheirOwnHostsThreads)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    std::atomic<bool> done{false};
    std::atomic<int> started{0};
    auto host = [&](bool wrapped, FormTimers& callback) {
        std::unique_ptr<ModuleRunLoop::WrappedScope> scope;
        if (wrapped)
            scope = std::make_unique<ModuleRunLoop::WrappedScope>();
        callback.thread = std::this_thread::get_id();
        IPtr<TickedLoop> loop = owned(new TickedLoop);
        int owner = 0;
        // Both loops are offered before any timer is made, in either order.
        ModuleRunLoop::instance().offer(&owner, loop->unknownCast());
        ++started;
        while (started.load() < 2)
            std::this_thread::yield();
        for (int round = 0; !done.load() || round < 100; ++round) {
            Timer* timer = Timer::create(&callback, 10);
            loop->tick();
            if (round % 2 == 0) {
                timer->stop();
                timer->release();
                loop->tick();
            } else {
                loop->tick();
                timer->release(); // the last reference stops it
            }
        }
        ModuleRunLoop::instance().withdraw(&owner);
    };
    FormTimers vst3Timers, vst2Timers;
    std::thread vst2([&] { host(true, vst2Timers); });
    std::thread vst3([&] { host(false, vst3Timers); });
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    done = true;
    vst2.join();
    vst3.join();

    EXPECT_EQ(vst3Timers.foreign.load(), 0) << "a VST3 timer ticked on the VST 2 host's thread";
    EXPECT_EQ(vst2Timers.foreign.load(), 0) << "a VST 2 timer ticked on the VST3 host's thread";
    EXPECT_GT(vst3Timers.ticks, 0);
    EXPECT_GT(vst2Timers.ticks, 0);
    EXPECT_EQ(ModuleRunLoop::vst3Form().timerCount(), 0u);
    EXPECT_EQ(ModuleRunLoop::wrappedForm().timerCount(), 0u);
    EXPECT_EQ(ModuleRunLoop::vst3Form().get(), nullptr);
    EXPECT_EQ(ModuleRunLoop::wrappedForm().get(), nullptr);
}
