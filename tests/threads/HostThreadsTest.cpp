// The built-in host's paths between the MIDI input thread, the user-interface thread and the
// audio thread, under ThreadSanitizer.
#include "ClockTransport.h"
#include "StandaloneHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

TEST(HostThreads, TwoProducersAndTheAudioThreadShareTheEventQueue)
{
    StandaloneHost host(nullptr);    // made here: this is the user-interface thread
    constexpr int kMessages = 16000; // numbered in two 7-bit data bytes
    std::atomic<bool> producing{true};
    int lastFromInput = -1;
    int lastFromInterface = -1;
    int received = 0;
    std::thread audio([&] {
        auto drainOnce = [&] {
            host.fillVstEvents();
            const VstEvents* list = host.vstEvents();
            for (int32_t i = 0; i < list->numEvents; ++i) {
                const auto* e = reinterpret_cast<const VstMidiEvent*>(list->events[i]);
                const int value = uint8_t(e->midiData[1]) | uint8_t(e->midiData[2]) << 7;
                int& last = uint8_t(e->midiData[0]) == 0x90 ? lastFromInput : lastFromInterface;
                EXPECT_GT(value, last); // in order, never twice, never a mix of two messages
                last = value;
                ++received;
            }
        };
        while (producing.load())
            drainOnce();
        drainOnce();
        drainOnce();
    });
    std::thread midi([&] {
        for (int i = 0; i < kMessages; ++i)
            host.pushMidiMessage(0x90u | uint32_t(i & 0x7F) << 8 | uint32_t((i >> 7) & 0x7F) << 16);
    });
    for (int i = 0; i < kMessages; ++i)
        host.pushMidiMessage(0x80u | uint32_t(i & 0x7F) << 8 | uint32_t((i >> 7) & 0x7F) << 16);
    midi.join();
    producing.store(false);
    audio.join();
    EXPECT_GT(received, 0);
}

TEST(HostThreads, TheAudioThreadReadsWholeTransportRecords)
{
    ClockTransport transport;
    std::atomic<bool> running{true};
    std::thread midi([&] {
        double now = 0.0;
        for (int round = 0; round < 2000; ++round) {
            transport.onTransport(0xFA);
            for (int i = 0; i < 24; ++i)
                transport.onClockAt(now += 20.0);
        }
        running.store(false);
    });
    while (running.load()) {
        const VstTimeInfo& info = transport.refresh();
        // Every record written has a whole number of clocks since the start and a finite tempo.
        const double clocks = info.ppqPos * 24.0;
        EXPECT_NEAR(clocks, std::round(clocks), 1e-6);
        EXPECT_TRUE(std::isfinite(info.tempo) && info.tempo >= ClockTransport::kMinTempo);
        if (info.flags & kVstTransportChanged) { // only a start has just happened
            EXPECT_EQ(info.ppqPos, 0.0);
        }
    }
    midi.join();
}

} // namespace
