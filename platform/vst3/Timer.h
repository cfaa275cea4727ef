#pragma once
// Periodic timers of the module, ticked by the host's user-interface run loop.
#include "FObject.h"
#include "IPlugView.h"

namespace Steinberg {

class Timer;

class ITimerCallback {
public:
    virtual ~ITimerCallback() = default;
    virtual void onTimer(Timer* timer) = 0;
};

// Made running; ticks on the host's user-interface thread once the module has a run loop.
// The owner calls stop() (or releases its last reference) to end the ticks.
class Timer : public FObject {
public:
    static Timer* create(ITimerCallback* callback, uint32 intervalMilliseconds);
    virtual void stop() = 0;
    virtual uint32 getInterval() const = 0;
    // During a tick: this is the first since the timer began ticking on a run loop, for the
    // first time or again. Ticks may have been missed before it (some hosts hand out a run
    // loop only while an editor is open).
    virtual bool resumed() const = 0;

    OBJ_METHODS(Timer, FObject)
};

} // namespace Steinberg
