#pragma once
// The run loop that a VST 2 host gives the module without knowing it: its idle calls
// (effIdle, effEditIdle) on the user-interface thread tick the timers and read the watched
// descriptors. One for the module, so that a closed instance leaves the others running.
#include "IPlugView.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace Steinberg::Vst {

class Vst2RunLoop : public Linux::IRunLoop {
public:
    static Vst2RunLoop& instance();

    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override;
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult unregisterTimer(Linux::ITimerHandler* handler) override;

    // One idle call of the host: ready descriptors first, then the timers that are due.
    // A handler unregistered by an earlier callback of the same tick is not called.
    void tick();

    size_t eventHandlerCount();
    size_t timerCount();

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point last;
    };
    struct Watch {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };
    bool listed(Linux::ITimerHandler* handler);
    bool listed(Linux::IEventHandler* handler);

    std::mutex mutex;
    std::vector<Timer> timers;
    std::vector<Watch> watches;
};

} // namespace Steinberg::Vst
