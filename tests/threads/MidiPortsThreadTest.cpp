/*
 * Three tests drive MidiIn from two threads at once, with a host that only counts what reaches it
 * and a backend whose output ports notice late sends. CountingHost tallies messages,
 * controller-126 pushes and clocks. CheckingOutputs hands out ports that count every send, and
 * separately each send made after that port's close. The first test sends from an "audio" thread
 * while the main thread opens and closes outputs. The other two call the input handlers recorded
 * by FakeMidiPorts from their own threads while the main thread starts, stops, closes or reads
 * held-note counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "MidiFakes.h"
#include "MidiIn.h"
#include "TempFolder.h"

namespace {

// Counts what it is given; safe from any thread.
class CountingHost final : public MidiPortHost {
public:
    // Relaxed increments are enough here: the tests read these counts only after joining the
    // thread that calls in, and the join orders the reads after the writes.
    std::atomic<int> messages{0};
    std::atomic<int> controllers{0};
    std::atomic<int> clocks{0};
    void pushMidiMessage(uint32_t) override { messages.fetch_add(1, std::memory_order_relaxed); }
    void pushController126() override { controllers.fetch_add(1, std::memory_order_relaxed); }
    // Transport bytes are taken and dropped; no test here counts them.
    void onMidiTransport(uint32_t) override {}
    void onMidiClock() override { clocks.fetch_add(1, std::memory_order_relaxed); }
};

// Output ports that notice a send to a port that is not open.
class CheckingOutputs final : public midi::Backend {
public:
    // Indexed by port number, and only ports 0 and 1 are ever opened, matching the two names
    // outputPortNames gives.
    std::atomic<bool> open[2] = {false, false};
    std::atomic<int> sends{0};
    std::atomic<int> sendsToClosed{0};

    std::vector<std::string> inputPortNames() override { return {}; }
    std::vector<std::string> outputPortNames() override { return {"A", "B"}; }
    // This backend offers no inputs, so any open of an input fails with a bad device id.
    midi::MMRESULT openInput(int32_t, midi::InputHandler, void*, std::unique_ptr<midi::InputPort>&) override
    {
        return midi::MMSYSERR_BADDEVICEID;
    }
    midi::MMRESULT openOutput(int32_t port, std::unique_ptr<midi::OutputPort>& result) override
    {
        // The flag is raised before the port is handed back, so a send through the new port always
        // sees its port open.
        open[port] = true;
        result = std::make_unique<Out>(*this, port);
        return midi::MMSYSERR_NOERROR;
    }

private:
    struct Out final : midi::OutputPort {
        Out(CheckingOutputs& o, int32_t p) : owner(o), port(p) {}
        // The bytes are ignored. A send is counted as one to a closed port when the flag for its
        // port number is down, that is, after a close() on this Out or another Out for the same
        // number.
        midi::MMRESULT send(const uint8_t*, size_t) override
        {
            owner.sends.fetch_add(1);
            if (!owner.open[port])
                owner.sendsToClosed.fetch_add(1);
            return midi::MMSYSERR_NOERROR;
        }
        midi::MMRESULT close() override
        {
            // Only the flag is lowered; the Out object lives on inside MidiIn, and any send
            // through it from then on counts in sendsToClosed.
            owner.open[port] = false;
            return midi::MMSYSERR_NOERROR;
        }
        CheckingOutputs& owner;
        int32_t port;
    };
};

} // namespace

TEST(MidiPortsThreads, TheAudioThreadSendsWhileOutputPortsOpenAndClose)
{
    ScopedRegistry registry;
    auto backend = std::make_unique<CheckingOutputs>();
    CheckingOutputs& outputs = *backend;
    MidiIn midi(nullptr, std::move(backend));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        uint32_t note = 0;
        while (!done.load(std::memory_order_relaxed)) {
            // The check and the send are two calls, so the main thread may close the port between
            // them; the test requires MidiIn itself to keep such a send from reaching a closed
            // port.
            if (midi.hasOpenOutPort())
                midi.sendShortMessage(0x640090 | (note++ & 127) << 8);
            std::this_thread::yield();
        }
    });
    // Each round opens port i & 1 and closes it again at the end, so no port is open at the start
    // of a round. The close of the other port every third round is therefore always a close of a
    // port that is not open; for i = 0, port 1 is closed while port 0 is open.
    for (int i = 0; i < 150; ++i) {
        midi.openOut(i & 1);
        if (i % 3 == 0)
            midi.closeOut((i + 1) & 1);
        // Leaves the port open long enough for the audio thread to get sends through it.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        midi.closeOut(i & 1);
    }
    done = true;
    audio.join();
    midi.closeAll();
    EXPECT_GT(outputs.sends.load(), 0);
    EXPECT_EQ(outputs.sendsToClosed.load(), 0);
}

TEST(MidiPortsThreads, InputArrivesWhileThePortStartsAndStops)
{
    ScopedRegistry registry;
    auto ports = std::make_shared<FakeMidiPorts>();
    ports->inputs = {"Keys"};
    CountingHost host;
    MidiIn midi(&host, std::make_unique<FakeMidiBackend>(ports));
    ASSERT_TRUE(midi.open(0));
    std::atomic<bool> done{false};
    std::thread input([&] {
        // The port stays open while this thread plays, as a backend guarantees until close.
        const auto handler = ports->openInputs.at(0).handler;
        void* user = ports->openInputs.at(0).user;
        for (int i = 0; !done.load(std::memory_order_relaxed); ++i) {
            const uint8_t on[3] = {0x90, uint8_t(i & 127), 100};
            const uint8_t off[3] = {0x80, uint8_t(i & 127), 0};
            const uint8_t clock[1] = {0xF8};
            handler(on, 3, user);
            handler(clock, 1, user);
            handler(off, 3, user);
        }
    });
    for (int i = 0; i < 500; ++i) {
        midi.start(0);
        std::this_thread::yield();
        midi.stop(0);
        (void)midi.heldNotes(i & 127);
    }
    done = true;
    input.join();
    ASSERT_TRUE(midi.close(0));
    // Exactly one controller-126 push per start and stop round is expected, 500 in all, however
    // the input thread's messages interleave.
    EXPECT_EQ(host.controllers.load(), 500);
    // A stop can fall between a note-on and its note-off, yet after the close every count must be
    // back to zero.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(midi.heldNotes(note), 0);
}

TEST(MidiPortsThreads, TwoInputsCountTheSameNotesAndNoCountGoesBelowZero)
{
    ScopedRegistry registry;
    auto ports = std::make_shared<FakeMidiPorts>();
    ports->inputs = {"Keys", "Pads"};
    CountingHost host;
    MidiIn midi(&host, std::make_unique<FakeMidiBackend>(ports));
    for (int32_t port : {0, 1}) {
        ASSERT_TRUE(midi.open(port));
        ASSERT_TRUE(midi.start(port));
    }
    std::atomic<bool> done{false};
    auto play = [&](int32_t port) {
        const auto handler = ports->openInputs.at(port).handler;
        void* user = ports->openInputs.at(port).user;
        for (int i = 0; !done.load(std::memory_order_relaxed); ++i) {
            // A stray note-off first, as a keyboard plugged in while a key is down sends.
            const uint8_t off[3] = {0x80, uint8_t(i & 7), 0};
            const uint8_t on[3] = {0x90, uint8_t(i & 7), 100};
            handler(off, 3, user);
            handler(on, 3, user);
            handler(off, 3, user);
        }
    };
    std::thread a(play, 0);
    std::thread b(play, 1);
    // Starts at zero, so it only moves if some read sees a count below zero.
    int lowest = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // Notes 0 to 7 are the eight that i & 7 can produce, so every played note is sampled.
    while (std::chrono::steady_clock::now() < end)
        for (int note = 0; note < 8; ++note)
            lowest = std::min(lowest, midi.heldNotes(note));
    done = true;
    a.join();
    b.join();
    EXPECT_EQ(lowest, 0);
    for (int32_t port : {0, 1})
        ASSERT_TRUE(midi.close(port));
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(midi.heldNotes(note), 0);
}
