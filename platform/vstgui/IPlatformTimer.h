#pragma once
// A periodic timer of the platform: the fake clock of the tests, the host's run loop in a
// plug-in, the poll loop of the standalone program. It fires on the user-interface thread.
#include <cstdint>

namespace VSTGUI {

class IPlatformTimerCallback {
public:
    virtual ~IPlatformTimerCallback() = default;
    virtual void fire() = 0;
};

class IPlatformTimer {
public:
    virtual ~IPlatformTimer() = default;
    // Fires every `milliseconds` from now on until stopped; starting again restarts it.
    virtual bool start(uint32_t milliseconds) = 0;
    virtual bool stop() = 0;
};

} // namespace VSTGUI
