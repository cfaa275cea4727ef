/*
 * Implements one IRunLoop for the whole module, driven by the host's idle calls rather than by a
 * thread of its own. Registrations go into two vectors under one mutex. tick copies them under the
 * lock, then calls handlers with the lock released, so a handler may register or unregister during
 * its own callback without deadlocking. Before each call, listed checks again that the handler is
 * still registered.
 */
#include "Vst2RunLoop.h"

#include <poll.h>

#include <algorithm>

namespace Steinberg::Vst {

Vst2RunLoop& Vst2RunLoop::instance()
{
    // A function-local static, built on first use and shared by every instance of the module.
    static Vst2RunLoop loop;
    return loop;
}

tresult Vst2RunLoop::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // Only FUnknown and IRunLoop are answered, and without counting, since addRef and release do
    // nothing on this static object.
    if (iidEqual(_iid, FUnknown::iid) || iidEqual(_iid, Linux::IRunLoop::iid)) {
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult Vst2RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    std::lock_guard lock(mutex);
    watches.push_back({handler, fd});
    return kResultOk;
}

tresult Vst2RunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    std::lock_guard lock(mutex);
    // Every entry of the handler is removed, so a handler registered twice and unregistered once
    // is gone; kResultFalse means none was found.
    return std::erase_if(watches, [&](const Watch& w) { return w.handler == handler; }) ? kResultOk : kResultFalse;
}

tresult Vst2RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (!handler)
        return kInvalidArgument;
    std::lock_guard lock(mutex);
    timers.push_back(
        {handler, std::chrono::milliseconds(std::max<Linux::TimerInterval>(milliseconds, 1)), Clock::now()});
    return kResultOk;
}

tresult Vst2RunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    std::lock_guard lock(mutex);
    return std::erase_if(timers, [&](const Timer& t) { return t.handler == handler; }) ? kResultOk : kResultFalse;
}

bool Vst2RunLoop::listed(Linux::ITimerHandler* handler)
{
    std::lock_guard lock(mutex);
    return std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
}

bool Vst2RunLoop::listed(Linux::IEventHandler* handler)
{
    std::lock_guard lock(mutex);
    return std::any_of(watches.begin(), watches.end(), [&](const Watch& w) { return w.handler == handler; });
}

void Vst2RunLoop::tick()
{
    // Descriptors and handlers are gathered in matching order, so readers[i] owns fds[i]; a
    // descriptor that polls ready, hung up or in error goes to its handler only if that handler is
    // still listed.
    std::vector<pollfd> fds;
    std::vector<Linux::IEventHandler*> readers;
    std::vector<Linux::ITimerHandler*> due;
    {
        std::lock_guard lock(mutex);
        for (const Watch& w : watches) {
            fds.push_back({w.fd, POLLIN, 0});
            readers.push_back(w.handler);
        }
    }
    // Never waits: the host's idle call must come back at once.
    if (!fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0)
        for (size_t i = 0; i < fds.size(); ++i)
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && listed(readers[i]))
                readers[i]->onFDIsSet(fds[i].fd);

    // One reading of the clock serves every timer in this tick, so timers with equal intervals
    // stay in step.
    const auto now = Clock::now();
    {
        std::lock_guard lock(mutex);
        for (Timer& t : timers)
            if (now - t.last >= t.interval) {
                // last is set to the tick's time rather than advanced by the interval, so firing
                // follows the idle cadence: a 16 ms timer ticked every 10 ms fires at 20 ms, 40 ms
                // and so on.
                t.last = now;
                due.push_back(t.handler);
            }
    }
    for (Linux::ITimerHandler* handler : due)
        if (listed(handler))
            handler->onTimer();
}

size_t Vst2RunLoop::eventHandlerCount()
{
    std::lock_guard lock(mutex);
    return watches.size();
}

size_t Vst2RunLoop::timerCount()
{
    std::lock_guard lock(mutex);
    return timers.size();
}

} // namespace Steinberg::Vst
