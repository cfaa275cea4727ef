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

    OBJ_METHODS(Timer, FObject)
};

} // namespace Steinberg
