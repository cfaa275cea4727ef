#pragma once
#include <atomic>
#include <cstdint>

#include "TripleBuffer.h"
#include "Vst2Abi.h"

// Play, stop, position and tempo as MIDI clock and the transport messages give them. The
// MIDI input thread writes; the audio thread takes a consistent copy before each block.
class ClockTransport {
public:
    struct State {
        double ppqPos = 0.0;
        double tempo = 120.0;
        int32_t flags = kStartFlags;
    };
    static constexpr int32_t kStartFlags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid;
    // A clock estimate is kept within these bounds; a gap longer than kMaxGapMs between two
    // clocks is a pause, not a slow tempo, and starts the estimate over.
    static constexpr double kMinTempo = 20.0;
    static constexpr double kMaxTempo = 999.0;
    static constexpr double kMaxGapMs = 500.0;

    // MIDI input thread. The plain forms read the clock themselves; the At forms take the time
    // in milliseconds.
    void onTransport(uint32_t message);
    void onClock();
    void onClockAt(double nowMs);

    // Audio thread: the record the plug-in reads, refreshed with the newest state.
    const VstTimeInfo& refresh();
    // Any thread: the rate the record carries.
    void setSampleRate(int32_t rate) { sampleRate.store(rate, std::memory_order_relaxed); }

    // Writer's view, for tests on the writer's thread.
    const State& writerState() const { return state; }

private:
    void updateClockTempo(double nowMs);
    void restartEstimate();

    State state;
    bool clockSeen = false;
    double lastClockMs = 0.0;
    double accumulatedMs = 0.0;
    int32_t clocksCounted = 0;

    TripleBuffer<State> published;
    std::atomic<int32_t> sampleRate{44100};
    VstTimeInfo info{};
};
