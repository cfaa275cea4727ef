#pragma once
// The GUI layer's run loop inside the plug-in: whichever host run loop one form of the module
// uses at the time (ModuleRunLoop). Watches and timers wait while there is none.
#include "X11RunLoop.h"

#include <map>

namespace VSTGUI {
class IPlatformFactory;
}

namespace Steinberg {

class ModuleRunLoop;

class HostRunLoop : public VSTGUI::X11::IRunLoop {
public:
    explicit HostRunLoop(ModuleRunLoop& set) : loops(set) {}
    ~HostRunLoop() override;

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override;
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override;
    bool registerTimer(uint64_t intervalMilliseconds, VSTGUI::X11::ITimerHandler* handler) override;
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override;

    // The module's X11 platforms over the hosts' run loops, set as the GUI layer's factory on
    // first use; they live as long as the module. Each form has its own platform, display
    // connection included: frames and timers are made on the calling form's.
    static VSTGUI::IPlatformFactory& modulePlatform();

private:
    ModuleRunLoop& loops;
    std::map<VSTGUI::X11::IEventHandler*, void*> watches; // handler -> our host-side object
    std::map<VSTGUI::X11::ITimerHandler*, void*> timers;
};

} // namespace Steinberg
