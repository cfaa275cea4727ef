#include "PollRunLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace VSTGUI::X11 {

PollRunLoop::~PollRunLoop()
{
    for (TimerEntry& t : timers)
        ::close(t.fd);
}

bool PollRunLoop::registerEventHandler(int fd, IEventHandler* handler)
{
    if (fd < 0 || !handler)
        return false;
    events.push_back({fd, handler});
    return true;
}

bool PollRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    auto it = std::find_if(events.begin(), events.end(), [&](const Watch& w) { return w.handler == handler; });
    if (it == events.end())
        return false;
    events.erase(it);
    return true;
}

bool PollRunLoop::registerTimer(uint64_t ms, ITimerHandler* handler)
{
    if (!handler || ms == 0)
        return false;
    int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return false;
    itimerspec period{};
    period.it_interval.tv_sec = static_cast<time_t>(ms / 1000);
    period.it_interval.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    // Timers of whole 10 ms tick on one 10 ms grid, so that they share their wake-ups instead
    // of waking the loop apart; the first tick still comes a whole period after the start.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t gridNs = ms % 10 == 0 ? 10000000 : 1000000;
    const uint64_t dueNs = uint64_t(now.tv_sec) * 1000000000 + uint64_t(now.tv_nsec) + ms * 1000000;
    const uint64_t firstNs = (dueNs + gridNs - 1) / gridNs * gridNs;
    period.it_value.tv_sec = static_cast<time_t>(firstNs / 1000000000);
    period.it_value.tv_nsec = static_cast<long>(firstNs % 1000000000);
    timerfd_settime(fd, TFD_TIMER_ABSTIME, &period, nullptr);
    timers.push_back({fd, handler});
    return true;
}

bool PollRunLoop::unregisterTimer(ITimerHandler* handler)
{
    auto it = std::find_if(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.handler == handler; });
    if (it == timers.end())
        return false;
    ::close(it->fd);
    timers.erase(it);
    return true;
}

bool PollRunLoop::runOnce(int timeoutMs)
{
    if (events.empty() && timers.empty())
        return false;
    std::vector<pollfd> fds;
    fds.reserve(events.size() + timers.size());
    for (const Watch& w : events)
        fds.push_back({w.fd, POLLIN, 0});
    for (const TimerEntry& t : timers)
        fds.push_back({t.fd, POLLIN, 0});
    // Handlers may come and go while we call them: look each one up again before calling it.
    std::vector<IEventHandler*> eventHandlers;
    for (const Watch& w : events)
        eventHandlers.push_back(w.handler);
    std::vector<ITimerHandler*> timerHandlers;
    for (const TimerEntry& t : timers)
        timerHandlers.push_back(t.handler);

    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0)
        return true;
    for (size_t i = 0; i < eventHandlers.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        IEventHandler* h = eventHandlers[i];
        if (std::any_of(events.begin(), events.end(), [&](const Watch& w) { return w.handler == h; }))
            h->onEvent();
    }
    for (size_t j = 0; j < timerHandlers.size(); ++j) {
        const pollfd& p = fds[eventHandlers.size() + j];
        if (!(p.revents & POLLIN))
            continue;
        ITimerHandler* h = timerHandlers[j];
        auto it = std::find_if(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.handler == h; });
        if (it == timers.end() || it->fd != p.fd)
            continue;
        uint64_t expirations = 0;
        if (::read(p.fd, &expirations, sizeof expirations) == sizeof expirations && expirations > 0)
            h->onTimer();
    }
    return true;
}

void PollRunLoop::run()
{
    quitting = false;
    while (!quitting && runOnce(-1)) {
    }
}

bool PollRunLoop::runUntil(const std::function<bool()>& done, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(timeoutMs);
    quitting = false;
    while (!quitting) {
        if (done && done())
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
        if (left <= 0)
            break;
        if (!runOnce(static_cast<int>(std::min<long long>(left, 20))))
            break;
    }
    return done && done();
}

} // namespace VSTGUI::X11
