#pragma once
// A periodic timer that sends "timer fired" to its target's notify on the user-interface thread.
#include "CBaseObject.h"
#include "IPlatformTimer.h"

#include <memory>

namespace VSTGUI {

class CVSTGUITimer : public CBaseObject, private IPlatformTimerCallback {
public:
    // One object for the whole program, so the message may be compared by its address: a
    // constexpr string would give each translation unit a literal of its own in an unoptimised build.
    static const IdStringPtr kMsgTimer;

    CVSTGUITimer(CBaseObject* timerObject, uint32_t fireTime = 100, bool doStart = false);
    ~CVSTGUITimer() override;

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
