// The headless platform: image frames and timers on the fake clock.
#include "HeadlessClock.h"
#include "HeadlessFrame.h"
#include "PlatformFactory.h"

#include <algorithm>
#include <vector>

namespace VSTGUI {

namespace {

// Keeps one process-wide fake clock: the time in milliseconds, a counter that orders timer starts,
// and the list of running timers. Starting a timer puts it on that list with its due time.
// Stopping it, or destroying it, takes it off. HeadlessClock::advance moves time forward by firing
// due timers one at a time, earliest due first, with ties going to the timer started first, so
// each callback runs with now at its own due time. The factory hands out headless frames and these
// timers unless another factory has been set.
class HeadlessTimer;

struct ClockState {
    uint64_t now = 0;
    uint64_t nextSequence = 0;
    std::vector<HeadlessTimer*> running;
};

ClockState& clock()
{
    // Built on first use and shared by every timer and by HeadlessClock.
    static ClockState state;
    return state;
}

class HeadlessTimer : public IPlatformTimer {
public:
    explicit HeadlessTimer(IPlatformTimerCallback* cb) : callback(cb) {}
    ~HeadlessTimer() override { stop(); }

    bool start(uint32_t milliseconds) override
    {
        // A zero period is refused: the timer would be due again at the same instant and advance
        // would never finish.
        if (milliseconds == 0)
            return false;
        // Stopping first keeps the timer on the list only once and counts a restart's period from
        // now.
        stop();
        period = milliseconds;
        due = clock().now + milliseconds;
        sequence = clock().nextSequence++;
        clock().running.push_back(this);
        return true;
    }
    bool stop() override
    {
        auto& list = clock().running;
        auto it = std::find(list.begin(), list.end(), this);
        if (it == list.end())
            return false;
        list.erase(it);
        return true;
    }

    IPlatformTimerCallback* callback;
    uint64_t period = 0;
    uint64_t due = 0;
    uint64_t sequence = 0;
};

class HeadlessFactory : public IPlatformFactory {
public:
    std::unique_ptr<IPlatformFrame> createFrame(IPlatformFrameCallback* frame, const CRect& size, void*,
                                                PlatformType) override
    {
        return std::make_unique<HeadlessFrame>(frame, size);
    }
    std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback* callback) override
    {
        return std::make_unique<HeadlessTimer>(callback);
    }
};

IPlatformFactory* currentFactory = nullptr;

} // namespace

uint64_t HeadlessClock::now()
{
    return clock().now;
}

void HeadlessClock::advance(uint64_t milliseconds)
{
    ClockState& c = clock();
    const uint64_t target = c.now + milliseconds;
    for (;;) {
        HeadlessTimer* next = nullptr;
        // The list is searched afresh on each round because the last callback may have changed it.
        // Example: timers of 10 and 25 ms and advance(30) fire at 10, 20, 25 and 30.
        for (HeadlessTimer* t : c.running)
            if (t->due <= target &&
                (!next || t->due < next->due || (t->due == next->due && t->sequence < next->sequence)))
                next = t;
        if (!next)
            break;
        c.now = next->due;
        // The next due time is set before firing, so a restart inside the callback overwrites it.
        // `next` is not touched after the call, since the callback may destroy it.
        next->due += next->period;
        // The callback may stop, restart or destroy any timer, this one included.
        next->callback->fire();
    }
    // Time ends at the target even when no timer was due.
    c.now = target;
}

size_t HeadlessClock::runningTimers()
{
    return clock().running.size();
}

void setPlatformFactory(IPlatformFactory* factory)
{
    currentFactory = factory;
}

IPlatformFactory& getPlatformFactory()
{
    static HeadlessFactory headless;
    // Setting a null factory returns to the headless one.
    return currentFactory ? *currentFactory : headless;
}

} // namespace VSTGUI
