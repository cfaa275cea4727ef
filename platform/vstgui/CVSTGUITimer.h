#pragma once
// A periodic timer that sends "timer fired" to its target's notify on the user-interface thread.
#include "CBaseObject.h"
#include "IPlatformTimer.h"

#include <memory>

namespace VSTGUI {

class CVSTGUITimer : public CBaseObject, private IPlatformTimerCallback {
public:
    // The message a timer sends. Receivers compare it by its text: in an unoptimised build
    // another copy of the same literal may arrive.
    static const IdStringPtr kMsgTimer;

    CVSTGUITimer(CBaseObject* timerObject, uint32_t fireTime = 100, bool doStart = false);
    ~CVSTGUITimer() override;

    // A running timer keeps its schedule; stop it first to start its period afresh.
    bool start();
    bool stop();
    // A new period stops and restarts a running timer.
    bool setFireTime(uint32_t newFireTime);
    uint32_t getFireTime() const { return fireTime; }
    bool isRunning() const { return running; }

private:
    void fire() override;

    CBaseObject* timerObject;
    uint32_t fireTime;
    bool running = false;
    std::unique_ptr<IPlatformTimer> platformTimer;
};

} // namespace VSTGUI
