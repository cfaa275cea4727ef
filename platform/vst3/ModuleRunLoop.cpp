/*
 * Keeps, for each of two forms, the run loops offered by owners and the timers and descriptor
 * watches to place on them. offer and withdraw maintain a list of owner/loop pairs; the front loop
 * is the one in use. Every timer and watch carries a flag telling whether it is registered there,
 * so registerAll and unregisterAll move exactly those not yet moved. A recursive mutex guards each
 * set, and a thread-local depth picks the form that instance() returns.
 */
#include "ModuleRunLoop.h"

#include <algorithm>

namespace Steinberg {

namespace {
// Per thread, so a wrapped scope on one thread leaves other threads on the VST3 form.
thread_local int wrappedDepth = 0;
}

ModuleRunLoop& ModuleRunLoop::vst3Form()
{
    static ModuleRunLoop loops;
    return loops;
}

ModuleRunLoop& ModuleRunLoop::wrappedForm()
{
    static ModuleRunLoop loops;
    return loops;
}

ModuleRunLoop& ModuleRunLoop::instance()
{
    return inWrappedScope() ? wrappedForm() : vst3Form();
}

ModuleRunLoop::WrappedScope::WrappedScope()
{
    ++wrappedDepth;
}

ModuleRunLoop::WrappedScope::~WrappedScope()
{
    --wrappedDepth;
}

bool ModuleRunLoop::inWrappedScope()
{
    return wrappedDepth > 0;
}

bool ModuleRunLoop::offer(const void* owner, FUnknown* context)
{
    if (!owner)
        return false;
    std::lock_guard lock(mutex);
    Linux::IRunLoop* found = nullptr;
    // A successful query hands over a reference that the entry keeps until withdrawal.
    if (!context || context->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&found)) != kResultOk)
        found = nullptr;
    auto it = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.owner == owner; });
    if (it != sources.end()) {
        // Offering the same loop again keeps the existing entry and gives back the extra
        // reference.
        if (found && found == it->loop) {
            found->release(); // already held for this owner
            return true;
        }
        // A different loop, or none, replaces the owner's entry; withdrawing first keeps one entry
        // per owner.
        withdrawLocked(owner);
    }
    if (!found)
        return false;
    sources.push_back({owner, found});
    // Only a first source becomes the loop in use; later ones wait behind it.
    if (sources.size() == 1)
        registerAll(found);
    return true;
}

void ModuleRunLoop::withdraw(const void* owner)
{
    std::lock_guard lock(mutex);
    withdrawLocked(owner);
}

void ModuleRunLoop::withdrawLocked(const void* owner)
{
    auto it = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.owner == owner; });
    if (it == sources.end())
        return;
    const bool wasInUse = it == sources.begin();
    Linux::IRunLoop* loop = it->loop;
    sources.erase(it);
    // Handlers leave the old loop before its reference is released and before the next one, now at
    // the front, takes them.
    if (wasInUse)
        unregisterAll(loop);
    loop->release();
    if (wasInUse && !sources.empty())
        registerAll(sources.front().loop);
}

namespace {

// One at a time, looked up afresh: a host may call back and change the list meanwhile.
template <class List, class Call>
void flipEach(List& list, bool registered, Call call)
{
    for (;;) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.registered == registered; });
        if (it == list.end())
            break;
        // The flag flips before the call, so a host that calls back during it finds this entry
        // done; the copy stays valid if the callback changes the list.
        it->registered = !registered;
        const auto e = *it;
        call(e);
    }
}

// Removes the handler's entry; true when it was registered with the loop in use.
template <class List, class Handler>
bool takeOut(List& list, Handler* handler)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.handler == handler; });
    if (it == list.end())
        return false;
    const bool wasRegistered = it->registered;
    list.erase(it);
    return wasRegistered;
}

} // namespace

void ModuleRunLoop::registerAll(Linux::IRunLoop* loop)
{
    // Counted even with no timers, so servings() changes for every loop that starts serving.
    started.fetch_add(1, std::memory_order_relaxed);
    flipEach(timers, false, [&](const Entry& e) { loop->registerTimer(e.handler, e.milliseconds); });
    flipEach(watches, false, [&](const Watch& w) { loop->registerEventHandler(w.handler, w.fd); });
}

void ModuleRunLoop::unregisterAll(Linux::IRunLoop* loop)
{
    flipEach(timers, true, [&](const Entry& e) { loop->unregisterTimer(e.handler); });
    flipEach(watches, true, [&](const Watch& w) { loop->unregisterEventHandler(w.handler); });
}

Linux::IRunLoop* ModuleRunLoop::get()
{
    std::lock_guard lock(mutex);
    return inUse();
}

void ModuleRunLoop::addEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    std::lock_guard lock(mutex);
    Linux::IRunLoop* loop = inUse();
    watches.push_back({handler, fd, loop != nullptr});
    if (loop)
        loop->registerEventHandler(handler, fd);
}

void ModuleRunLoop::removeEventHandler(Linux::IEventHandler* handler)
{
    std::lock_guard lock(mutex);
    // A handler added while no loop was in use was never registered, so nothing is unregistered
    // for it.
    if (Linux::IRunLoop* loop = inUse(); takeOut(watches, handler) && loop)
        loop->unregisterEventHandler(handler);
}

size_t ModuleRunLoop::eventHandlerCount()
{
    std::lock_guard lock(mutex);
    return watches.size();
}

void ModuleRunLoop::addTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    std::lock_guard lock(mutex);
    Linux::IRunLoop* loop = inUse();
    timers.push_back({handler, milliseconds, loop != nullptr});
    if (loop)
        loop->registerTimer(handler, milliseconds);
}

void ModuleRunLoop::removeTimer(Linux::ITimerHandler* handler)
{
    std::lock_guard lock(mutex);
    if (Linux::IRunLoop* loop = inUse(); takeOut(timers, handler) && loop)
        loop->unregisterTimer(handler);
}

void ModuleRunLoop::reset()
{
    std::lock_guard lock(mutex);
    // Withdrawing from the back keeps the front in place until last, so the in-use loop gives up
    // its handlers once and they move nowhere else.
    while (!sources.empty())
        withdrawLocked(sources.back().owner);
}

void ModuleRunLoop::tickAll()
{
    std::vector<Linux::ITimerHandler*> live;
    {
        std::lock_guard lock(mutex);
        // Handlers are copied out so onTimer runs without the lock held.
        for (const Entry& e : timers)
            live.push_back(e.handler);
    }
    for (Linux::ITimerHandler* handler : live) {
        // A tick may stop a later timer: only tick those still listed.
        bool stillListed = false;
        {
            std::lock_guard lock(mutex);
            stillListed = std::any_of(timers.begin(), timers.end(),
                                      [&](const Entry& e) { return e.handler == handler; });
        }
        if (stillListed)
            handler->onTimer();
    }
}

size_t ModuleRunLoop::timerCount()
{
    std::lock_guard lock(mutex);
    return timers.size();
}

} // namespace Steinberg
