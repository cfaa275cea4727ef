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
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor) override
    {
        touched();
        watches.push_back(handler);
        return kResultOk;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        touched();
        return std::erase(watches, handler) ? kResultOk : kInvalidArgument;
    }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        touched();
        handler->addRef();
        timers.push_back({handler, ms});
        return kResultOk;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        touched();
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
    // The host has destroyed it: any later call would be a use after free.
    void die() { dead = true; }

    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)

    std::vector<std::pair<Linux::ITimerHandler*, Linux::TimerInterval>> timers;
    std::vector<Linux::IEventHandler*> watches;

private:
    void touched()
    {
        if (dead)
            ADD_FAILURE() << "a run loop was used after its owner gave it up";
    }
    bool dead = false;
};

struct Watcher : FObject, Linux::IEventHandler {
    void onFDIsSet(Linux::FileDescriptor) override {}
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)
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
    int owner = 0;
    EXPECT_FALSE(ModuleRunLoop::instance().offer(&owner, notALoop->unknownCast()));
    EXPECT_TRUE(ModuleRunLoop::instance().offer(&owner, loop->unknownCast()));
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

// A frame's run loop serves while its owner vouches for it; given up, everything it held moves
// to the next one offered, and the old one is never called again, whatever its reference count.
TEST_F(Vst3Timer, AWithdrawnRunLoopIsEmptiedAndNeverTouchedAgain)
{
    auto& module = ModuleRunLoop::instance();
    IPtr<FakeRunLoop> frameLoop = owned(new FakeRunLoop);
    IPtr<FakeRunLoop> contextLoop = owned(new FakeRunLoop);
    int frame = 0, component = 0;
    ASSERT_TRUE(module.offer(&frame, frameLoop->unknownCast()));
    ASSERT_TRUE(module.offer(&component, contextLoop->unknownCast()));
    EXPECT_TRUE(module.offer(&frame, frameLoop->unknownCast())) << "offered again by the same owner";
    EXPECT_EQ(module.get(), static_cast<Linux::IRunLoop*>(frameLoop.get()));
    EXPECT_EQ(frameLoop->getRefCount(), 2u) << "one reference, held while in use";

    Counter counter;
    Timer* timer = Timer::create(&counter, 10);
    IPtr<Watcher> watcher = owned(new Watcher);
    module.addEventHandler(watcher, 7);
    EXPECT_EQ(frameLoop->timers.size(), 1u);
    EXPECT_EQ(frameLoop->watches.size(), 1u);
    EXPECT_TRUE(contextLoop->timers.empty());

    module.withdraw(&frame);
    EXPECT_TRUE(frameLoop->timers.empty() && frameLoop->watches.empty()) << "emptied before it is let go";
    EXPECT_EQ(frameLoop->getRefCount(), 1u);
    frameLoop->die();
    EXPECT_EQ(contextLoop->timers.size(), 1u) << "moved to the next loop";
    EXPECT_EQ(contextLoop->watches.size(), 1u);
    contextLoop->fire();
    EXPECT_EQ(counter.ticks, 1);

    // Nothing left: timers made now wait, and a context without a loop withdraws the owner's.
    IPtr<FObject> plain = owned(new FObject);
    EXPECT_FALSE(module.offer(&component, plain->unknownCast()));
    EXPECT_TRUE(contextLoop->timers.empty() && contextLoop->watches.empty());
    EXPECT_EQ(module.get(), nullptr);
    Counter later;
    Timer* waiting = Timer::create(&later, 100);
    EXPECT_EQ(module.timerCount(), 2u);

    IPtr<FakeRunLoop> next = owned(new FakeRunLoop);
    int secondFrame = 0;
    ASSERT_TRUE(module.offer(&secondFrame, next->unknownCast()));
    EXPECT_EQ(next->timers.size(), 2u) << "both waiting timers registered on the next loop";
    EXPECT_EQ(next->watches.size(), 1u);
    module.removeEventHandler(watcher);
    timer->stop();
    waiting->stop();
    timer->release();
    waiting->release();
    EXPECT_TRUE(next->timers.empty() && next->watches.empty());
}

TEST_F(Vst3Timer, ResetGivesEveryRunLoopBack)
{
    IPtr<FakeRunLoop> first = owned(new FakeRunLoop);
    IPtr<FakeRunLoop> second = owned(new FakeRunLoop);
    int a = 0, b = 0;
    ModuleRunLoop::instance().offer(&a, first->unknownCast());
    ModuleRunLoop::instance().offer(&b, second->unknownCast());
    Counter counter;
    Timer* timer = Timer::create(&counter, 100);
    EXPECT_EQ(first->timers.size(), 1u); // registered at once on the one in use
    EXPECT_TRUE(second->timers.empty());

    ModuleRunLoop::instance().reset();
    EXPECT_TRUE(first->timers.empty() && second->timers.empty());
    EXPECT_EQ(first->getRefCount(), 1u);
    EXPECT_EQ(second->getRefCount(), 1u);
    EXPECT_EQ(ModuleRunLoop::instance().get(), nullptr);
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
