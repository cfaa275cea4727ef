// Timers wait for the module's run loop, then tick through it.
#include "ModuleRunLoop.h"
#include "Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Steinberg;

namespace {

// Records what the module registers, holding a reference on each timer handler while it is
// registered and none on event handlers. Once die() is called, any further call fails the test.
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
        // std::erase returns how many entries it removed, so removing a handler that was never
        // registered gives kInvalidArgument.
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
        // Iterating a copy lets a handler stop its timer inside onTimer, which erases from timers,
        // without breaking this loop.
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
        // resumed() is summed per tick, counting how many ticks reported that the timer had stood
        // still.
        resumes += t->resumed();
    }
    int ticks = 0;
    int resumes = 0;
    Timer* last = nullptr;
};

class Vst3Timer : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The module's forms outlive each test, so both are reset here; otherwise a loop offered
        // in one test would still be in use in the next.
        ModuleRunLoop::vst3Form().reset();
        ModuleRunLoop::wrappedForm().reset();
    }
};

TEST_F(Vst3Timer, WaitsForARunLoopThenRegistersWithIt)
{
    Counter counter;
    Timer* timer = Timer::create(&counter, 10);
    ASSERT_NE(timer, nullptr);
    // No loop has been offered yet, so the timer waits, and tickAll drives the waiting timers
    // directly.
    ModuleRunLoop::instance().tickAll(); // by hand, as tests do
    EXPECT_EQ(counter.ticks, 1);
    EXPECT_EQ(counter.last, timer);

    IPtr<FakeRunLoop> loop = owned(new FakeRunLoop);
    IPtr<FObject> notALoop = owned(new FObject);
    int owner = 0;
    // An object without IRunLoop is refused. The real loop is taken, and the waiting timer
    // registers with it at once, keeping its interval of 10.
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
    // stop removed the timer from the loop. release drops the last reference, after which the
    // module counts no timers.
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
    // The first loop offered stays in use while its owner vouches for it, and offering it again
    // changes nothing.
    EXPECT_TRUE(module.offer(&frame, frameLoop->unknownCast())) << "offered again by the same owner";
    EXPECT_EQ(module.get(), static_cast<Linux::IRunLoop*>(frameLoop.get()));
    // The test's IPtr plus the module's single reference: the repeated offer did not take a second
    // one.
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
    // After withdraw, the loop is back to the test's one reference. die() comes only now, so any
    // call from the module from here on fails the test.
    EXPECT_EQ(frameLoop->getRefCount(), 1u);
    frameLoop->die();
    EXPECT_EQ(contextLoop->timers.size(), 1u) << "moved to the next loop";
    EXPECT_EQ(contextLoop->watches.size(), 1u);
    contextLoop->fire();
    EXPECT_EQ(counter.ticks, 1);

    // Nothing left: timers made now wait, and a context without a loop withdraws the owner's.
    IPtr<FObject> plain = owned(new FObject);
    // The refused offer also empties contextLoop. The new timer joins the first one in waiting, so
    // the module counts two.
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

    // reset unregisters from every loop offered, not only the one in use, and releases each,
    // leaving only the test's reference. The timer outlives the reset and is stopped afterwards.
    ModuleRunLoop::instance().reset();
    EXPECT_TRUE(first->timers.empty() && second->timers.empty());
    EXPECT_EQ(first->getRefCount(), 1u);
    EXPECT_EQ(second->getRefCount(), 1u);
    EXPECT_EQ(ModuleRunLoop::instance().get(), nullptr);
    timer->stop();
    timer->release();
}

// Both forms of the module in one host: each form's timers and watches go to its own loops
// only, whichever loop came first, and a timer leaves the set it joined wherever it is stopped.
TEST_F(Vst3Timer, EachFormKeepsToItsOwnRunLoops)
{
    for (const bool wrappedFirst : {true, false}) {
        SCOPED_TRACE(wrappedFirst ? "wrapped form's loop offered first" : "VST3 loop offered first");
        IPtr<FakeRunLoop> vst3Loop = owned(new FakeRunLoop);
        IPtr<FakeRunLoop> wrappedLoop = owned(new FakeRunLoop);
        int vst3Owner = 0, wrappedOwner = 0;
        // An ASSERT inside a lambda returns only from the lambda, so a refused offer fails the
        // test without ending the iteration.
        auto offerVst3 = [&] { ASSERT_TRUE(ModuleRunLoop::instance().offer(&vst3Owner, vst3Loop->unknownCast())); };
        auto offerWrapped = [&] {
            // While the scope lives, instance() answers the wrapped form, so this loop goes to
            // that form alone.
            ModuleRunLoop::WrappedScope scope;
            ASSERT_TRUE(ModuleRunLoop::instance().offer(&wrappedOwner, wrappedLoop->unknownCast()));
        };
        if (wrappedFirst) {
            offerWrapped();
            offerVst3();
        } else {
            offerVst3();
            offerWrapped();
        }

        Counter vst3Counter, wrappedCounter;
        Timer* vst3Timer = Timer::create(&vst3Counter, 10);
        IPtr<Watcher> vst3Watch = owned(new Watcher);
        ModuleRunLoop::instance().addEventHandler(vst3Watch, 5);
        Timer* wrappedTimer = nullptr;
        IPtr<Watcher> wrappedWatch = owned(new Watcher);
        {
            ModuleRunLoop::WrappedScope outer;
            // A timer and a watch made inside the two nested scopes both go to the wrapped form's
            // loop, each with its own interval and descriptor.
            ModuleRunLoop::WrappedScope nested;
            wrappedTimer = Timer::create(&wrappedCounter, 20);
            ModuleRunLoop::instance().addEventHandler(wrappedWatch, 6);
        }
        EXPECT_FALSE(ModuleRunLoop::inWrappedScope());
        ASSERT_EQ(vst3Loop->timers.size(), 1u);
        EXPECT_EQ(vst3Loop->timers[0].second, 10u);
        ASSERT_EQ(wrappedLoop->timers.size(), 1u);
        EXPECT_EQ(wrappedLoop->timers[0].second, 20u);
        EXPECT_EQ(vst3Loop->watches, std::vector<Linux::IEventHandler*>{vst3Watch.get()});
        EXPECT_EQ(wrappedLoop->watches, std::vector<Linux::IEventHandler*>{wrappedWatch.get()});
        vst3Loop->fire();
        EXPECT_EQ(vst3Counter.ticks, 1);
        EXPECT_EQ(wrappedCounter.ticks, 0);
        wrappedLoop->fire();
        EXPECT_EQ(vst3Counter.ticks, 1);
        EXPECT_EQ(wrappedCounter.ticks, 1);

        // The wrapped form's loop going leaves its timer waiting: it never moves to the VST3 one.
        {
            ModuleRunLoop::WrappedScope scope;
            // Withdrawing inside the scope reaches the wrapped form's owner, and the VST3 loop's
            // timer and watch stay where they were.
            ModuleRunLoop::instance().withdraw(&wrappedOwner);
        }
        EXPECT_TRUE(wrappedLoop->timers.empty() && wrappedLoop->watches.empty());
        EXPECT_EQ(vst3Loop->timers.size(), 1u);
        EXPECT_EQ(vst3Loop->watches.size(), 1u);
        EXPECT_EQ(ModuleRunLoop::wrappedForm().timerCount(), 1u);

        // Stopped outside the wrapper's scope, the wrapped timer still leaves its own set.
        wrappedTimer->stop();
        wrappedTimer->release();
        EXPECT_EQ(ModuleRunLoop::wrappedForm().timerCount(), 0u);
        EXPECT_EQ(ModuleRunLoop::vst3Form().timerCount(), 1u);
        ModuleRunLoop::wrappedForm().removeEventHandler(wrappedWatch);
        ModuleRunLoop::vst3Form().removeEventHandler(vst3Watch);
        vst3Timer->stop();
        vst3Timer->release();
        EXPECT_TRUE(vst3Loop->timers.empty() && vst3Loop->watches.empty());
        // Resetting both forms before the next pass returns each fake loop to the test's single
        // reference, so the other order starts with no loop in use.
        ModuleRunLoop::vst3Form().reset();
        ModuleRunLoop::wrappedForm().reset();
        EXPECT_EQ(vst3Loop->getRefCount(), 1u);
        EXPECT_EQ(wrappedLoop->getRefCount(), 1u);
    }
}

// A host that hands out its run loop only with an editor's frame: while none is open the
// timers stand still, and the first tick afterwards says so.
TEST_F(Vst3Timer, TheFirstTickOnARunLoopSaysTheTimerStoodStill)
{
    auto& module = ModuleRunLoop::instance();
    Counter counter;
    Timer* timer = Timer::create(&counter, 10);
    IPtr<FakeRunLoop> contextLoop = owned(new FakeRunLoop);
    int component = 0, frame = 0, secondFrame = 0;
    // Offers a fresh loop for owner, ticks it twice and withdraws it, so the timer stands still
    // between frames.
    auto withFrame = [&](int& owner) {
        IPtr<FakeRunLoop> loop = owned(new FakeRunLoop);
        EXPECT_TRUE(module.offer(&owner, loop->unknownCast()));
        loop->fire();
        loop->fire();
        module.withdraw(&owner);
    };
    // Counts are cumulative. Each frame gives two ticks, the first reporting a resume: 2/1, 4/2,
    // 6/3. The loop that stays adds three ticks and one resume, reaching 9/4. A frame's loop
    // offered behind it is never used, so its ticks add nothing. The staying loop was never
    // withdrawn, so its next tick is not a resume: 10/4.
    const struct {
        const char* what;
        std::function<void()> run;
        int ticks, resumes;
    } steps[] = {
        {"first frame", [&] { withFrame(frame); }, 2, 1},
        {"the same owner's next frame", [&] { withFrame(frame); }, 4, 2},
        {"another owner's frame", [&] { withFrame(secondFrame); }, 6, 3},
        {"a loop that stays",
         [&] {
             module.offer(&component, contextLoop->unknownCast());
             for (int i = 0; i < 3; ++i)
                 contextLoop->fire();
         },
         9, 4},
        {"a frame's loop behind it is never used", [&] { withFrame(frame); }, 9, 4},
        {"ticks go on", [&] { contextLoop->fire(); }, 10, 4},
    };
    for (const auto& step : steps) {
        step.run();
        EXPECT_EQ(counter.ticks, step.ticks) << step.what;
        EXPECT_EQ(counter.resumes, step.resumes) << step.what;
    }
    timer->stop();
    timer->release();
}

TEST_F(Vst3Timer, ReleasingTheLastReferenceStopsTheTicks)
{
    Counter counter;
    Timer* timer = Timer::create(&counter, 10);
    // Releasing the only reference without calling stop is enough to end the ticks. create refuses
    // a zero interval and a null callback.
    timer->release();
    ModuleRunLoop::instance().tickAll();
    EXPECT_EQ(counter.ticks, 0);
    EXPECT_EQ(Timer::create(&counter, 0), nullptr);
    EXPECT_EQ(Timer::create(nullptr, 10), nullptr);
}

} // namespace
