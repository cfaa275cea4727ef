// Timers wait for the module's run loop, then tick through it.
#include "ModuleRunLoop.h"
#include "Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Steinberg;

namespace {

class FakeRunLoop : public FObject, public Linux::IRunLoop {
public:
    tresult registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override { return kResultOk; }
    tresult unregisterEventHandler(Linux::IEventHandler*) override { return kResultOk; }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        handler->addRef();
        timers.push_back({handler, ms});
        return kResultOk;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        auto it = std::find_if(timers.begin(), timers.end(), [&](auto& t) { return t.first == handler; });
        if (it == timers.end())
            return kInvalidArgument;
        timers.erase(it);
        handler->release();
        return kResultOk;
    }
    void fire()
    {
        auto copy = timers;
        for (auto& t : copy)
            t.first->onTimer();
    }

    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)

    std::vector<std::pair<Linux::ITimerHandler*, Linux::TimerInterval>> timers;
};

struct Counter : ITimerCallback {
    void onTimer(Timer* t) override
    {
        ++ticks;
        last = t;
    }
    int ticks = 0;
    Timer* last = nullptr;
};

class Vst3Timer : public ::testing::Test {
protected:
    void TearDown() override { ModuleRunLoop::instance().reset(); }
};

TEST_F(Vst3Timer, WaitsForARunLoopThenRegistersWithIt)
{
    Counter counter;
    Timer* timer = Timer::create(&counter, 10);
    ASSERT_NE(timer, nullptr);
    ModuleRunLoop::instance().tickAll(); // by hand, as tests do
    EXPECT_EQ(counter.ticks, 1);
    EXPECT_EQ(counter.last, timer);

    IPtr<FakeRunLoop> loop = owned(new FakeRunLoop);
    IPtr<FObject> notALoop = owned(new FObject);
    EXPECT_FALSE(ModuleRunLoop::instance().offer(notALoop->unknownCast()));
    EXPECT_TRUE(ModuleRunLoop::instance().offer(loop->unknownCast()));
    ASSERT_EQ(loop->timers.size(), 1u);
    EXPECT_EQ(loop->timers[0].second, 10u);
    loop->fire();
    EXPECT_EQ(counter.ticks, 2);

    timer->stop();
    EXPECT_TRUE(loop->timers.empty());
    loop->fire();
    EXPECT_EQ(counter.ticks, 2);
    timer->release();
    EXPECT_EQ(ModuleRunLoop::instance().timerCount(), 0u);
}

TEST_F(Vst3Timer, FirstRunLoopWinsAndResetLetsItGo)
{
    IPtr<FakeRunLoop> first = owned(new FakeRunLoop);
    IPtr<FakeRunLoop> second = owned(new FakeRunLoop);
    ModuleRunLoop::instance().offer(first->unknownCast());
    ModuleRunLoop::instance().offer(second->unknownCast());
    EXPECT_EQ(ModuleRunLoop::instance().get(), static_cast<Linux::IRunLoop*>(first.get()));
    EXPECT_EQ(second->getRefCount(), 1u);

    Counter counter;
    Timer* timer = Timer::create(&counter, 100);
    EXPECT_EQ(first->timers.size(), 1u); // registered at once
    EXPECT_TRUE(second->timers.empty());

    ModuleRunLoop::instance().reset();
    EXPECT_TRUE(first->timers.empty());
    EXPECT_EQ(first->getRefCount(), 1u);
    ModuleRunLoop::instance().offer(second->unknownCast());
    EXPECT_EQ(second->timers.size(), 1u); // the waiting timer moves to the new loop
    timer->stop();
    timer->release();
}

TEST_F(Vst3Timer, ReleasingTheLastReferenceStopsTheTicks)
{
    Counter counter;
    Timer* timer = Timer::create(&counter, 10);
    timer->release();
    ModuleRunLoop::instance().tickAll();
    EXPECT_EQ(counter.ticks, 0);
    EXPECT_EQ(Timer::create(&counter, 0), nullptr);
    EXPECT_EQ(Timer::create(nullptr, 10), nullptr);
}

} // namespace
