#include "ClockTransport.h"

#include <algorithm>
#include <chrono>

namespace {
double nowMilliseconds()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void ClockTransport::onTransport(uint32_t message)
{
    switch (message & 0xFF) {
    case 0xFA:
        state.ppqPos = 0.0;
        state.flags |= kVstTransportPlaying | kVstTransportChanged;
        break;
    case 0xFB:
        state.flags |= kVstTransportPlaying | kVstTransportChanged;
        break;
    case 0xFC:
        state.flags = (state.flags & ~kVstTransportPlaying) | kVstTransportChanged;
        break;
    default:
        return;
    }
    // The clocks before a start or after a stop say nothing about the tempo to come.
    restartEstimate();
    published.publish(state);
}

void ClockTransport::onClock()
{
    onClockAt(nowMilliseconds());
}

void ClockTransport::onClockAt(double nowMs)
{
    state.ppqPos += 1.0 / 24.0;
    state.flags &= ~kVstTransportChanged;
    updateClockTempo(nowMs);
    published.publish(state);
}

void ClockTransport::restartEstimate()
{
    clockSeen = false;
    accumulatedMs = 0.0;
    clocksCounted = 0;
}

// 60000 over the milliseconds that 24 clock intervals (one quarter note) took.
void ClockTransport::updateClockTempo(double nowMs)
{
    if (clockSeen) {
        const double interval = nowMs - lastClockMs;
        if (!(interval >= 0.0 && interval <= kMaxGapMs)) {
            restartEstimate();
        } else {
            accumulatedMs += interval;
        }
    }
    if (clocksCounted >= 24) {
        // Clocks that all arrived at once give no duration to divide by.
        if (accumulatedMs > 0.0)
            state.tempo = std::clamp(60000.0 / accumulatedMs, kMinTempo, kMaxTempo);
        clocksCounted = 0;
        accumulatedMs = 0.0;
    }
    clocksCounted += 1;
    lastClockMs = nowMs;
    clockSeen = true;
}

const VstTimeInfo& ClockTransport::refresh()
{
    const State& s = published.read();
    info = VstTimeInfo{};
    info.sampleRate = double(sampleRate.load(std::memory_order_relaxed));
    info.ppqPos = s.ppqPos;
    info.tempo = s.tempo;
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    info.flags = s.flags;
    return info;
}
