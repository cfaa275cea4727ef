#include "sequencer/SequencerClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sequencer/Pattern.h"
#include "sequencer/TransportInfo.h"

void SequencerClock::serveCommands()
{
    if (jumpToStartRequest.exchange(0)) {
        position = 0.0;
        stepIndex = 0;
    }
    if (restartRequest.exchange(0))
        applyRestart();
}

void SequencerClock::applyRestart()
{
    internalPlaying = 1;
    startStopGain = 1.0;
    sampleCounter = 0.0;
    position = 0.0;
    stepIndex = 0;
    playingStep = nextStep = previousStep = -1;
    stopping = 0;
    stopped = 0;
}

void SequencerClock::realign(double musicalPosition, double spb, double length)
{
    position = std::fmod(musicalPosition, length * kStepBeats);
    stepIndex = int32_t(position / kStepBeats);
    sampleCounter = musicalPosition * spb;
    playingStep = nextStep = previousStep = -1;
}

void SequencerClock::detectJump(const ClockBlock& b, const Pattern* pat)
{
    const TransportInfo& t = *b.transport;
    const double spb = b.spb;
    // The host's sample positions may be anything: the difference wraps instead of overflowing.
    int64_t delta = int64_t(uint64_t(t.projectTime) - uint64_t(lastProjectTime));
    const bool tempoChanged = b.lastHostTempo != t.tempo;
    if (t.cycleActive) {
        if (t.projectTime == int64_t(t.cycleStart * spb))
            delta = lastBlockLength;
        double wrapped = t.cycleEnd * spb - double(lastProjectTime) + double(t.projectTime) - t.cycleStart * spb;
        if (std::fabs(std::trunc(wrapped) - lastBlockLength) <= 2.0)
            delta = lastBlockLength;
    }
    const int64_t jump = int64_t(uint64_t(delta) - uint64_t(int64_t(lastBlockLength)));
    if ((jump > 6 || jump < -6) && !tempoChanged && delta != 0 && !b.noBypassDetect && pat)
        realign(t.musicalPosition, spb, pat->length);
    if (b.presonus && tempoChanged && jump == 0)
        presonusRealignRequest = 1;
}

// The HostSync entry waits for a playing host, then realigns to it.
void SequencerClock::serveHostSyncEntry(const Pattern* pat, double musicalPosition, double spb)
{
    if (!hostSyncEntry)
        return;
    stopping = 0;
    startStopGain = 1.0;
    stopped = 0;
    hostSyncEntry = 0;
    if (pat)
        realign(musicalPosition, spb, pat->length);
}

bool SequencerClock::allStepsSlide(const Pattern& p)
{
    for (int32_t i = 0; i < p.length; ++i)
        if (!p.steps[i].slide)
            return false;
    return true;
}

int32_t SequencerClock::stepGateOffset(double spb, float gate)
{
    return int32_t(float(int32_t(spb * -0.25 * 2.0 / 5.0)) * (2.0f * gate - 1.0f));
}

// The gate closes once T > float(k - c) for the c samples since the step start; both
// sides are monotonic in c, so the first such c is found once per change of k, accent or
// gate offset and each sample compares one count.
int64_t SequencerClock::gateCloseSample(int64_t k, bool accented, int32_t offset)
{
    const double threshold = double(float(offset)) + k * 0.52631581 * (1.0 - 0.25 * (accented ? 1.0 : 0.0));
    auto closes = [&](int64_t c) { return threshold > double(float(k - c)); };
    int64_t lo = 0;
    int64_t hi = int64_t(1) << 52;
    if (closes(lo))
        return lo;
    if (!closes(hi))
        return std::numeric_limits<int64_t>::max();
    while (hi - lo > 1) { // closes(hi) and not closes(lo)
        const int64_t mid = lo + (hi - lo) / 2;
        if (closes(mid))
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}
