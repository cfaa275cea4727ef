#include "ModuleRunLoop.h"

#include <algorithm>

namespace Steinberg {

ModuleRunLoop& ModuleRunLoop::instance()
{
    static ModuleRunLoop loop;
    return loop;
}

bool ModuleRunLoop::offer(FUnknown* context)
{
    {
        std::lock_guard lock(mutex);
        if (runLoop)
            return true;
    }
    Linux::IRunLoop* found = nullptr;
    if (!context || context->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&found)) != kResultOk ||
        !found)
        return false;

    {
        std::lock_guard lock(mutex);
        if (runLoop) {
            found->release();
            return true;
        }
        runLoop = found;
    }
    // Register outside the lock: the host may call back into us.
    for (;;) {
        Entry pending{};
        {
            std::lock_guard lock(mutex);
            auto it = std::find_if(timers.begin(), timers.end(), [](const Entry& e) { return !e.registered; });
            if (it == timers.end())
                break;
            it->registered = true;
            pending = *it;
        }
        found->registerTimer(pending.handler, pending.milliseconds);
    }
    for (;;) {
        Watch pending{};
        {
            std::lock_guard lock(mutex);
            auto it = std::find_if(watches.begin(), watches.end(), [](const Watch& w) { return !w.registered; });
            if (it == watches.end())
                break;
            it->registered = true;
            pending = *it;
        }
        found->registerEventHandler(pending.handler, pending.fd);
    }
    return true;
}

void ModuleRunLoop::addEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    Linux::IRunLoop* loop = nullptr;
    {
        std::lock_guard lock(mutex);
        loop = runLoop;
        watches.push_back({handler, fd, loop != nullptr});
        if (loop)
            loop->addRef();
    }
    if (loop) {
        loop->registerEventHandler(handler, fd);
        loop->release();
    }
}

void ModuleRunLoop::removeEventHandler(Linux::IEventHandler* handler)
{
    Linux::IRunLoop* loop = nullptr;
    bool wasRegistered = false;
    {
        std::lock_guard lock(mutex);
        auto it = std::find_if(watches.begin(), watches.end(), [&](const Watch& w) { return w.handler == handler; });
        if (it == watches.end())
            return;
        wasRegistered = it->registered;
        watches.erase(it);
        loop = runLoop;
        if (loop)
            loop->addRef();
    }
    if (loop) {
        if (wasRegistered)
            loop->unregisterEventHandler(handler);
        loop->release();
    }
}

size_t ModuleRunLoop::eventHandlerCount()
{
    std::lock_guard lock(mutex);
    return watches.size();
}

Linux::IRunLoop* ModuleRunLoop::get()
{
    std::lock_guard lock(mutex);
    return runLoop;
}

void ModuleRunLoop::addTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    Linux::IRunLoop* loop = nullptr;
    {
        std::lock_guard lock(mutex);
        loop = runLoop;
        timers.push_back({handler, milliseconds, loop != nullptr});
        if (loop)
            loop->addRef();
    }
    if (loop) {
        loop->registerTimer(handler, milliseconds);
        loop->release();
    }
}

void ModuleRunLoop::removeTimer(Linux::ITimerHandler* handler)
{
    Linux::IRunLoop* loop = nullptr;
    bool wasRegistered = false;
    {
        std::lock_guard lock(mutex);
        auto it = std::find_if(timers.begin(), timers.end(), [&](const Entry& e) { return e.handler == handler; });
        if (it == timers.end())
            return;
        wasRegistered = it->registered;
        timers.erase(it);
        loop = runLoop;
        if (loop)
            loop->addRef();
    }
    if (loop) {
        if (wasRegistered)
            loop->unregisterTimer(handler);
        loop->release();
    }
}

void ModuleRunLoop::reset()
{
    Linux::IRunLoop* loop = nullptr;
    std::vector<Linux::ITimerHandler*> registered;
    std::vector<Linux::IEventHandler*> registeredWatches;
    {
        std::lock_guard lock(mutex);
        loop = runLoop;
        runLoop = nullptr;
        for (Entry& e : timers) {
            if (e.registered)
                registered.push_back(e.handler);
            e.registered = false;
        }
        for (Watch& w : watches) {
            if (w.registered)
                registeredWatches.push_back(w.handler);
            w.registered = false;
        }
    }
    if (!loop)
        return;
    for (Linux::ITimerHandler* handler : registered)
        loop->unregisterTimer(handler);
    for (Linux::IEventHandler* handler : registeredWatches)
        loop->unregisterEventHandler(handler);
    loop->release();
}

void ModuleRunLoop::tickAll()
{
    std::vector<Linux::ITimerHandler*> live;
    {
        std::lock_guard lock(mutex);
        for (const Entry& e : timers)
            live.push_back(e.handler);
    }
    for (Linux::ITimerHandler* handler : live) {
        // A tick may stop a later timer: only tick those still listed.
        bool stillListed = false;
        {
            std::lock_guard lock(mutex);
            stillListed = std::any_of(timers.begin(), timers.end(), [&](const Entry& e) { return e.handler == handler; });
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
