#pragma once
// A run loop of our own for the standalone program and the tests: poll() over the watched
// descriptors, timers kept as due times that set poll's timeout, all on the calling thread.
#include "X11RunLoop.h"

#include <functional>
#include <vector>

namespace VSTGUI::X11 {

class PollRunLoop : public IRunLoop {
public:
    PollRunLoop() = default;
    ~PollRunLoop() override = default;
    PollRunLoop(const PollRunLoop&) = delete;
    PollRunLoop& operator=(const PollRunLoop&) = delete;

    bool registerEventHandler(int fd, IEventHandler* handler) override;
    bool unregisterEventHandler(IEventHandler* handler) override;
    bool registerTimer(uint64_t intervalMilliseconds, ITimerHandler* handler) override;
    bool unregisterTimer(ITimerHandler* handler) override;

    // Waits at most timeoutMs (negative: no limit) for something to happen and handles it.
    // False when there is nothing left to wait for.
    bool runOnce(int timeoutMs);
    // Runs until quit() or until nothing is watched.
    void run();
    // Runs for about the given time, or until the condition holds (checked after each round).
    bool runUntil(const std::function<bool()>& done, int timeoutMs);
    void quit() { quitting = true; }

    size_t eventHandlerCount() const { return events.size(); }
    size_t timerCount() const { return timers.size(); }

private:
    // Handlers may come and go while we call them, even the same one again: each registration
    // has a serial of its own, and a round calls only registrations that are still there.
    struct Watch {
        int fd;
        IEventHandler* handler;
        uint64_t serial;
    };
    struct TimerEntry {
        ITimerHandler* handler;
        uint64_t periodNs;
        uint64_t dueNs; // monotonic clock
        uint64_t serial;
    };

    void runDueTimers();

    std::vector<Watch> events;
    std::vector<TimerEntry> timers;
    uint64_t nextSerial = 1;
    bool quitting = false;
};

} // namespace VSTGUI::X11
