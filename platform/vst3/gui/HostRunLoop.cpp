/*
 * Puts the GUI layer's X11 run loop on top of ModuleRunLoop. Each registered handler gets a
 * forwarder object that the host calls. The forwarder is kept in a map keyed by the handler, which
 * refuses duplicates and drives removal. modulePlatform installs one FormPlatforms factory, which
 * sends frame and timer creation to the platform of the calling form.
 */
#include "HostRunLoop.h"

#include "FObject.h"
#include "ModuleRunLoop.h"
#include "X11Platform.h"

namespace Steinberg {

namespace {

// The host calls these; they pass the call on to the GUI layer's handler.
class EventForwarder : public FObject, public Linux::IEventHandler {
public:
    explicit EventForwarder(VSTGUI::X11::IEventHandler* h) : handler(h) {}
    void onFDIsSet(Linux::FileDescriptor) override { handler->onEvent(); }

    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)

private:
    VSTGUI::X11::IEventHandler* handler;
};

class TimerForwarder : public FObject, public Linux::ITimerHandler {
public:
    explicit TimerForwarder(VSTGUI::X11::ITimerHandler* h) : handler(h) {}
    void onTimer() override { handler->onTimer(); }

    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)

private:
    VSTGUI::X11::ITimerHandler* handler;
};

// Frames and timers keep the platform they were made on.
class FormPlatforms : public VSTGUI::IPlatformFactory {
public:
    std::unique_ptr<VSTGUI::IPlatformFrame> createFrame(VSTGUI::IPlatformFrameCallback* frame,
                                                        const VSTGUI::CRect& size, void* parent,
                                                        VSTGUI::PlatformType type) override
    {
        return current().createFrame(frame, size, parent, type);
    }
    std::unique_ptr<VSTGUI::IPlatformTimer> createTimer(VSTGUI::IPlatformTimerCallback* callback) override
    {
        return current().createTimer(callback);
    }

private:
    // The form is read when a frame or timer is created, so later calls from the other form do not
    // move it.
    VSTGUI::X11::Platform& current() { return ModuleRunLoop::inWrappedScope() ? wrappedPlatform : vst3Platform; }

    // Each loop is declared before the platform that takes its address. It is therefore built
    // first and destroyed after that platform.
    HostRunLoop vst3Loop{ModuleRunLoop::vst3Form()};
    VSTGUI::X11::Platform vst3Platform{&vst3Loop};
    HostRunLoop wrappedLoop{ModuleRunLoop::wrappedForm()};
    VSTGUI::X11::Platform wrappedPlatform{&wrappedLoop};
};

} // namespace

HostRunLoop::~HostRunLoop()
{
    // Each unregister erases the entry it was given, so calling begin() again reaches the next
    // entry until the map is empty.
    while (!watches.empty())
        unregisterEventHandler(watches.begin()->first);
    while (!timers.empty())
        unregisterTimer(timers.begin()->first);
}

bool HostRunLoop::registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler)
{
    // A null handler, a negative descriptor or a handler already watched is refused, so each
    // handler has at most one forwarder.
    if (!handler || fd < 0 || watches.count(handler))
        return false;
    auto* forwarder = new EventForwarder(handler);
    watches[handler] = forwarder;
    loops.addEventHandler(forwarder, fd);
    return true;
}

bool HostRunLoop::unregisterEventHandler(VSTGUI::X11::IEventHandler* handler)
{
    auto it = watches.find(handler);
    if (it == watches.end())
        return false;
    auto* forwarder = static_cast<EventForwarder*>(it->second);
    // The entry is erased and the loop lets go of the forwarder before its reference is released,
    // so the loop keeps no pointer to a released object.
    watches.erase(it);
    loops.removeEventHandler(forwarder);
    forwarder->release();
    return true;
}

bool HostRunLoop::registerTimer(uint64_t ms, VSTGUI::X11::ITimerHandler* handler)
{
    // A zero interval is refused along with a null or duplicate handler.
    if (!handler || ms == 0 || timers.count(handler))
        return false;
    auto* forwarder = new TimerForwarder(handler);
    timers[handler] = forwarder;
    loops.addTimer(forwarder, ms);
    return true;
}

bool HostRunLoop::unregisterTimer(VSTGUI::X11::ITimerHandler* handler)
{
    auto it = timers.find(handler);
    if (it == timers.end())
        return false;
    auto* forwarder = static_cast<TimerForwarder*>(it->second);
    timers.erase(it);
    loops.removeTimer(forwarder);
    forwarder->release();
    return true;
}

VSTGUI::IPlatformFactory& HostRunLoop::modulePlatform()
{
    // Installed once, also when both forms' first editors come at once on two threads.
    static FormPlatforms platform;
    // The lambda runs only when this static is first initialized, so setPlatformFactory is called
    // once per module.
    [[maybe_unused]] static const bool installed = [] {
        VSTGUI::setPlatformFactory(&platform);
        return true;
    }();
    return platform;
}

} // namespace Steinberg
