#pragma once
// What the X11 platform needs of the user-interface event loop: a watch on a file descriptor
// and periodic timers, both called on the user-interface thread. The plug-in hands in the
// host's run loop, the standalone program and the tests a poll loop of their own.
#include <cstdint>

namespace VSTGUI::X11 {

class IEventHandler {
public:
    virtual ~IEventHandler() = default;
    // The descriptor is readable.
    virtual void onEvent() = 0;
};

class ITimerHandler {
public:
    virtual ~ITimerHandler() = default;
    virtual void onTimer() = 0;
};

class IRunLoop {
public:
    virtual ~IRunLoop() = default;
    virtual bool registerEventHandler(int fd, IEventHandler* handler) = 0;
    virtual bool unregisterEventHandler(IEventHandler* handler) = 0;
    virtual bool registerTimer(uint64_t intervalMilliseconds, ITimerHandler* handler) = 0;
    virtual bool unregisterTimer(ITimerHandler* handler) = 0;
};

} // namespace VSTGUI::X11
