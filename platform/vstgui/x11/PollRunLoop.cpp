/*
 * Runs descriptor watches and periodic timers on the calling thread. Each runOnce round waits for
 * the shorter of the caller's timeout and the time to the nearest due timer. It then ppolls a copy
 * of the watched descriptors, calls the handlers whose descriptors are ready, and then the timers
 * that are due. run and runUntil repeat rounds until quit, an empty loop, a deadline or a
 * condition. Callbacks find their registration again by serial, so they may register or unregister
 * mid-round.
 */
#include "PollRunLoop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <poll.h>
#include <time.h>

namespace VSTGUI::X11 {

namespace {

constexpr uint64_t kNsPerMs = 1000000;

uint64_t nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000 + uint64_t(now.tv_nsec);
}

// A round's copies: the usual handful stay on the stack, so an idle wake-up allocates nothing.
template <typename T>
class RoundScratch {
public:
    // Up to 16 items use the inline array, more use the vector; items points into one of them,
    // which is why copying is deleted.
    explicit RoundScratch(size_t count)
    {
        if (count > local.size())
            heap.resize(count);
        items = count > local.size() ? heap.data() : local.data();
    }
    RoundScratch(const RoundScratch&) = delete;
    RoundScratch& operator=(const RoundScratch&) = delete;
    T& operator[](size_t i) { return items[i]; }
    T* data() { return items; }

private:
    std::array<T, 16> local{};
    std::vector<T> heap;
    T* items = nullptr;
};

} // namespace

bool PollRunLoop::registerEventHandler(int fd, IEventHandler* handler)
{
    if (fd < 0 || !handler)
        return false;
    // Each registration gets a new serial, so one handler registered twice gives two watches, both
    // polled.
    events.push_back({fd, handler, nextSerial++});
    return true;
}

bool PollRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    // Removes only the first registration of the handler; a second one stays.
    auto it = std::find_if(events.begin(), events.end(), [&](const Watch& w) { return w.handler == handler; });
    if (it == events.end())
        return false;
    events.erase(it);
    return true;
}

bool PollRunLoop::registerTimer(uint64_t ms, ITimerHandler* handler)
{
    if (!handler || ms == 0 || ms > std::numeric_limits<uint32_t>::max())
        return false;
    // Timers of whole 10 ms tick on one 10 ms grid, so that they share their wake-ups instead
    // of waking the loop apart; the first tick still comes a whole period after the start.
    const uint64_t periodNs = ms * kNsPerMs;
    const uint64_t gridNs = ms % 10 == 0 ? 10 * kNsPerMs : kNsPerMs;
    // With ms 30 and now at 1,003 ms, 1,033 ms is rounded up to 1,040 ms. With ms 25 the grid is 1
    // ms, so 1,028 ms stays as it is.
    const uint64_t dueNs = (nowNs() + periodNs + gridNs - 1) / gridNs * gridNs;
    timers.push_back({handler, periodNs, dueNs, nextSerial++});
    return true;
}

bool PollRunLoop::unregisterTimer(ITimerHandler* handler)
{
    auto it = std::find_if(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.handler == handler; });
    if (it == timers.end())
        return false;
    timers.erase(it);
    return true;
}

bool PollRunLoop::runOnce(int timeoutMs)
{
    if (events.empty() && timers.empty())
        return false;
    // A negative timeout means no limit; a timer already past due brings the wait to zero, so
    // ppoll only checks.
    uint64_t waitNs = timeoutMs < 0 ? std::numeric_limits<uint64_t>::max() : uint64_t(timeoutMs) * kNsPerMs;
    if (!timers.empty()) {
        const uint64_t now = nowNs();
        for (const TimerEntry& t : timers)
            waitNs = std::min(waitNs, t.dueNs > now ? t.dueNs - now : 0);
    }
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(waitNs / 1000000000);
    wait.tv_nsec = static_cast<long>(waitNs % 1000000000);

    // Descriptors and serials are copied before any handler runs, since a handler may add or
    // remove watches and so reallocate events. A ready slot is looked up again by serial: a
    // removed watch is not called, and a new one waits for the next round.
    const size_t count = events.size();
    RoundScratch<pollfd> fds(count);
    RoundScratch<uint64_t> serials(count);
    for (size_t i = 0; i < count; ++i) {
        fds[i] = {events[i].fd, POLLIN, 0};
        serials[i] = events[i].serial;
    }
    const bool forever = waitNs == std::numeric_limits<uint64_t>::max();
    // On a timeout or a failed ppoll, no handler is called, but due timers still run. A hang-up or
    // error also calls the handler.
    if (::ppoll(fds.data(), count, forever ? nullptr : &wait, nullptr) > 0) {
        for (size_t i = 0; i < count; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            auto it = std::find_if(events.begin(), events.end(),
                                   [&](const Watch& w) { return w.serial == serials[i]; });
            if (it != events.end())
                it->handler->onEvent();
        }
    }
    runDueTimers();
    return true;
}

void PollRunLoop::runDueTimers()
{
    const uint64_t now = nowNs();
    // Due serials are gathered first for the same reason: a timer callback may add or remove
    // timers.
    RoundScratch<uint64_t> due(timers.size());
    size_t dueCount = 0;
    for (const TimerEntry& t : timers)
        if (t.dueNs <= now)
            due[dueCount++] = t.serial;
    for (size_t i = 0; i < dueCount; ++i) {
        auto it = std::find_if(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.serial == due[i]; });
        if (it == timers.end())
            continue;
        // Ticks missed while the loop was busy are dropped: one call, then the next on the grid.
        it->dueNs += (now - it->dueNs) / it->periodNs * it->periodNs + it->periodNs;
        // The due time moves before the callback runs. With period 10 ms, due 100 ms and now 135
        // ms, three whole periods plus one are added, giving 140 ms.
        it->handler->onTimer();
    }
}

void PollRunLoop::run()
{
    quitting = false;
    // Ends on quit() or once runOnce finds no watches and no timers left.
    while (!quitting && runOnce(-1)) {
    }
}

bool PollRunLoop::runUntil(const std::function<bool()>& done, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(timeoutMs);
    quitting = false;
    while (!quitting) {
        // Checked before the first round too, so a condition that already holds runs no round.
        if (done && done())
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
        if (left <= 0)
            break;
        // Rounds are capped at 20 ms, so the condition and quit() are checked at least that often
        // even when nothing happens.
        if (!runOnce(static_cast<int>(std::min<long long>(left, 20))))
            break;
    }
    // Checked again after a deadline, an empty loop or quit(); a null condition always gives
    // false.
    return done && done();
}

} // namespace VSTGUI::X11
