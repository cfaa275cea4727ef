#pragma once
// The GUI layer's run loop inside the plug-in: whichever host run loop the module uses at the
// time (ModuleRunLoop). Watches and timers wait while there is none.
#include "X11RunLoop.h"

#include <map>

namespace VSTGUI {
class IPlatformFactory;
}

namespace Steinberg {

class HostRunLoop : public VSTGUI::X11::IRunLoop {
public:
    HostRunLoop() = default;
    ~HostRunLoop() override;

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override;
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override;
    bool registerTimer(uint64_t intervalMilliseconds, VSTGUI::X11::ITimerHandler* handler) override;
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override;

    // The module's X11 platform over the host's run loop, set as the GUI layer's factory on
    // first use; it lives as long as the module.
    static VSTGUI::IPlatformFactory& modulePlatform();

private:
    std::map<VSTGUI::X11::IEventHandler*, void*> watches; // handler -> our host-side object
    std::map<VSTGUI::X11::ITimerHandler*, void*> timers;
};

} // namespace Steinberg
