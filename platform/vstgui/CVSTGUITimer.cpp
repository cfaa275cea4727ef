/*
 * Wraps a platform timer that the platform factory creates at construction, and forwards each tick
 * to the target's notify with kMsgTimer. running mirrors whether the platform timer was started
 * successfully. start refuses a zero period or a missing platform timer. setFireTime restarts a
 * running timer so that the new period takes effect, and the destructor stops the timer.
 */
#include "CVSTGUITimer.h"

#include "PlatformFactory.h"

namespace VSTGUI {

const IdStringPtr CVSTGUITimer::kMsgTimer = "timer fired";

CVSTGUITimer::CVSTGUITimer(CBaseObject* target, uint32_t time, bool doStart)
    : timerObject(target), fireTime(time), platformTimer(getPlatformFactory().createTimer(this))
{
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer()
{
    stop();
}

bool CVSTGUITimer::start()
{
    if (running)
        return true;
    if (!platformTimer || fireTime == 0)
        return false;
    // running takes the platform's answer, so a failed start leaves the timer stopped and fire
    // ignores ticks.
    running = platformTimer->start(fireTime);
    return running;
}

bool CVSTGUITimer::stop()
{
    if (!running)
        return false;
    // Cleared first, so a tick delivered after this point returns early in fire.
    running = false;
    if (platformTimer)
        platformTimer->stop();
    return true;
}

bool CVSTGUITimer::setFireTime(uint32_t newFireTime)
{
    if (newFireTime == 0)
        return false;
    if (newFireTime == fireTime)
        return true;
    fireTime = newFireTime;
    if (running) {
        // Restarting reschedules with the new period; if start fails the timer ends stopped though
        // true is still returned.
        stop();
        start();
    }
    return true;
}

void CVSTGUITimer::fire()
{
    if (!running)
        return;
    // The target may stop and release this timer from its notify.
    remember();
    // With a null target the tick is swallowed.
    if (timerObject)
        timerObject->notify(this, kMsgTimer);
    forget();
}

} // namespace VSTGUI
