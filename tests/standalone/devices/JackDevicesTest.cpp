#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "AudioDevice.h"
#include "BrakmorSynth.h"
#include "HostSettingsKey.h"
#include "JackServer.h"
#include "MidiIn.h"
#include "SpscRing.h"
#include "TempFolder.h"

namespace {

using namespace std::chrono_literals;

template <class Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// The index of a port in our list of ports, or -1.
int32_t indexOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int32_t(it - names.begin());
}

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The host and plug-in over a real engine that plays incoming notes directly: what the
// standalone's host and object do with the device's callbacks, reduced to what shows
// that MIDI reached the sound.
class EngineHost final : public AudioDeviceHost, public MidiPortHost {
public:
    EngineHost()
    {
        synth.setParameter(kSyncType, double(kMidiIn) / 3.0);
        synth.setParameter(kDelay, 0.0);
        synth.setParameter(kDisto, 0.0);
        synth.prepare(rate, kMaxBlock);
    }

    // User-interface thread.
    bool hasPlugin() const override { return true; }
    float getSampleRate() const override { return float(rate); }
    void suspend() override {}
    void resume() override { synth.prepare(rate, kMaxBlock); }
    void setSampleRate(float r) override
    {
        rate = r;
        synth.prepare(rate, kMaxBlock);
    }
    void setBlockSize(int32_t) override {}
    void setTimeInfoSampleRate(int32_t r) override { timeInfoRate = r; }

    // Audio thread.
    bool isRunning() const override { return true; }
    void sendMidiToPlugin() override
    {
        uint32_t m = 0;
        while (fromMidiThread.pop(m) || fromUiThread.pop(m)) {
            const int status = int(m & 0xF0), note = int(m >> 8 & 0x7F), velocity = int(m >> 16 & 0x7F);
            if (status == 0x90 && velocity > 0)
                synth.noteOn(note, velocity, 0);
            else if (status == 0x80 || status == 0x90)
                synth.noteOff(note, velocity, 0);
        }
    }
    void processReplacing(float**, float** outputs, int32_t frames) override
    {
        if (frames > kMaxBlock)
            return;
        synth.processBlock(outputs[0], outputs[1], frames);
        float peak = 0.0f;
        for (int32_t i = 0; i < frames; ++i)
            peak = std::max(peak, std::fabs(outputs[0][i]));
        lastPeak.store(peak);
        lastFrames.store(frames);
        blocks.fetch_add(1);
    }

    // MIDI input thread; the release of held notes comes from the user-interface thread.
    void pushMidiMessage(uint32_t m) override
    {
        if (std::this_thread::get_id() == uiThread)
            fromUiThread.push(m);
        else
            fromMidiThread.push(m);
    }
    void pushController126() override { fromUiThread.push(0x007EB0); }
    void onMidiTransport(uint32_t m) override { lastTransport.store(m); }
    void onMidiClock() override
    {
        const int n = clocks.fetch_add(1) + 1;
        if (n == 1)
            firstClockNs.store(nowNs());
        if (n == 25)
            clock25Ns.store(nowNs());
    }

    // Waits for blocks rendered after the call and answers their loudest sample.
    float peakOfNextBlocks(int count)
    {
        const int start = blocks.load();
        float peak = 0.0f;
        waitUntil([&] {
            peak = std::max(peak, lastPeak.load());
            return blocks.load() >= start + count;
        });
        return peak;
    }

    static constexpr int32_t kMaxBlock = 4096;
    BrakmorSynth synth;
    double rate = 44100.0;
    int32_t timeInfoRate = 0;
    std::thread::id uiThread = std::this_thread::get_id();
    SpscRing<uint32_t, 256> fromMidiThread;
    SpscRing<uint32_t, 256> fromUiThread;
    std::atomic<int> blocks{0};
    std::atomic<int> lastFrames{0};
    std::atomic<float> lastPeak{0.0f};
    std::atomic<uint32_t> lastTransport{0};
    std::atomic<int> clocks{0};
    std::atomic<int64_t> firstClockNs{0};
    std::atomic<int64_t> clock25Ns{0};
};

// A JACK client of the test with one MIDI output: it sends what the test queues at the
// start of its next period.
class MidiFeeder {
public:
    MidiFeeder()
    {
        jack_status_t status{};
        // A loaded machine can miss the server's answer once.
        for (int attempt = 0; attempt < 3 && !client; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(200ms);
            client = jack_client_open("brakmor-feeder", JackNoStartServer, &status);
        }
        if (!client) {
            why = "jack_client_open status " + std::to_string(int(status));
            return;
        }
        port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        inPort = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        queue = jack_ringbuffer_create(4096);
        received = jack_ringbuffer_create(4096);
        jack_set_process_callback(client, &MidiFeeder::process, this);
        if (!port || !inPort || jack_activate(client) != 0) {
            why = "the ports could not be registered or the client activated";
            jack_client_close(client);
            client = nullptr;
        }
    }
    ~MidiFeeder()
    {
        if (client)
            jack_client_close(client);
        if (queue)
            jack_ringbuffer_free(queue);
        if (received)
            jack_ringbuffer_free(received);
    }
    bool ok() const { return client != nullptr; }
    std::string why;
    std::string portName() const { return jack_port_name(port); }
    std::string inPortName() const { return jack_port_name(inPort); }
    // The messages the input port has received so far, each as its bytes.
    std::vector<std::vector<uint8_t>> takeReceived()
    {
        std::vector<std::vector<uint8_t>> out;
        uint8_t message[4];
        while (jack_ringbuffer_read_space(received) >= 4) {
            jack_ringbuffer_read(received, reinterpret_cast<char*>(message), 4);
            out.emplace_back(message + 1, message + 1 + message[0]);
        }
        return out;
    }

    // Collects what arrives until done(everything received) holds, or time runs out.
    template <class Done>
    bool receiveUntil(std::vector<std::vector<uint8_t>>& messages, Done done)
    {
        return waitUntil([&] {
            for (auto& m : takeReceived())
                messages.push_back(m);
            return done(messages);
        });
    }

    // From the period that sent the first clock to the one that sent the 25th.
    double sentQuarterMs() const { return double(clock25SentNs.load() - firstClockSentNs.load()) / 1e6; }

    void send(std::initializer_list<uint8_t> bytes)
    {
        uint8_t message[4] = {uint8_t(bytes.size())};
        std::copy(bytes.begin(), bytes.end(), message + 1);
        jack_ringbuffer_write(queue, reinterpret_cast<const char*>(message), 4);
    }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto* me = static_cast<MidiFeeder*>(self);
        void* buffer = jack_port_get_buffer(me->port, frames);
        jack_midi_clear_buffer(buffer);
        uint8_t message[4];
        while (jack_ringbuffer_read_space(me->queue) >= 4) {
            jack_ringbuffer_read(me->queue, reinterpret_cast<char*>(message), 4);
            jack_midi_event_write(buffer, 0, message + 1, message[0]);
            if (message[1] == 0xF8)
                me->clockWentOut();
        }
        void* in = jack_port_get_buffer(me->inPort, frames);
        const uint32_t count = jack_midi_get_event_count(in);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0 || event.size > 3)
                continue;
            uint8_t copy[4] = {uint8_t(event.size)};
            std::copy(event.buffer, event.buffer + event.size, copy + 1);
            jack_ringbuffer_write(me->received, reinterpret_cast<const char*>(copy), 4);
        }
        return 0;
    }

    void clockWentOut()
    {
        const int n = clocksSent.fetch_add(1) + 1;
        if (n == 1)
            firstClockSentNs.store(nowNs());
        if (n == 25)
            clock25SentNs.store(nowNs());
    }

    std::atomic<int> clocksSent{0};
    std::atomic<int64_t> firstClockSentNs{0};
    std::atomic<int64_t> clock25SentNs{0};
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    jack_port_t* inPort = nullptr;
    jack_ringbuffer_t* queue = nullptr;
    jack_ringbuffer_t* received = nullptr;
};

class JackDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!JackServer::get())
            GTEST_SKIP() << "no JACK server for the device tests: " << JackServer::why();
    }

    // PortAudio lists JACK devices only if its client reached the server while it
    // initialised; a loaded machine can miss the server's answer once.
    std::unique_ptr<AudioDevice> openPortAudio(EngineHost& host)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(200ms);
            auto device = std::make_unique<AudioDevice>(&host);
            if (!device->initialize())
                continue;
            if (!device->getDevicesOfHostApi(paJACK).empty())
                return device;
        }
        return nullptr;
    }
    ScopedRegistry registry;
};

TEST_F(JackDevicesTest, AStreamOnTheJackDeviceRunsChangesAndStops)
{
    EngineHost host;
    const auto opened = openPortAudio(host);
    ASSERT_TRUE(opened) << "PortAudio lists no JACK device";
    AudioDevice& device = *opened;
    const auto jackDevices = device.getDevicesOfHostApi(paJACK);
    // The dummy driver's "system" device has inputs and outputs alike.
    const std::string name = jackDevices.front()->name;

    // The server runs at its own rate: a different one opens at the device's.
    device.setSampleRate(44100);
    ASSERT_TRUE(device.open(name, paJACK, 0));
    EXPECT_EQ(device.getSampleRate(), JackServer::kRate);
    EXPECT_EQ(host.timeInfoRate, JackServer::kRate);
    EXPECT_EQ(HostSettingsKey::readString("audiooutputdevicename"), name);
    ASSERT_TRUE(device.start());
    ASSERT_TRUE(waitUntil([&] { return host.blocks.load() > 10; }));
    EXPECT_EQ(host.lastFrames.load(), 256);

    ASSERT_TRUE(device.changeBufferSize(512));
    host.blocks = 0;
    ASSERT_TRUE(waitUntil([&] { return host.blocks.load() > 5; }));
    EXPECT_EQ(host.lastFrames.load(), 512);
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicebuffersize"), 512u);

    ASSERT_TRUE(device.changeSampleRate(96000));
    EXPECT_EQ(device.getSampleRate(), JackServer::kRate);
    host.blocks = 0;
    ASSERT_TRUE(waitUntil([&] { return host.blocks.load() > 5; }));
    EXPECT_TRUE(device.isStreamRunning());

    ASSERT_TRUE(device.stop());
    EXPECT_FALSE(device.isStreamRunning());
    const int blocks = host.blocks.load();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(host.blocks.load(), blocks);
    EXPECT_TRUE(device.close());
}

TEST_F(JackDevicesTest, NotesFromAJackClientPlayAndClosingReleasesThem)
{
    MidiFeeder feeder;
    ASSERT_TRUE(feeder.ok()) << feeder.why;
    EngineHost host;
    const auto opened = openPortAudio(host);
    ASSERT_TRUE(opened) << "PortAudio lists no JACK device";
    AudioDevice& device = *opened;
    const auto jackDevices = device.getDevicesOfHostApi(paJACK);
    ASSERT_TRUE(device.open(jackDevices.front()->name, paJACK, 0));
    ASSERT_TRUE(device.start());

    MidiIn midi(&host, midi::makeRtMidiBackend("Brakmor"));
    const int32_t port = indexOf(midi.getInPortNames(), feeder.portName());
    ASSERT_GE(port, 0) << "our MIDI input does not list " << feeder.portName();
    ASSERT_TRUE(midi.open(port));
    ASSERT_TRUE(midi.start(port));
    EXPECT_EQ(HostSettingsKey::readString("midiindevicename"), feeder.portName());
    std::this_thread::sleep_for(50ms); // the connection settles

    EXPECT_LT(host.peakOfNextBlocks(20), 1e-4f);
    feeder.send({0x90, 36, 100});
    ASSERT_TRUE(waitUntil([&] { return midi.heldNotes(36) == 1; }));
    EXPECT_GT(host.peakOfNextBlocks(20), 0.01f);

    // Transport and clock are kept: 24 clock intervals of 20 ms are a quarter at 125 BPM.
    feeder.send({0xFA});
    ASSERT_TRUE(waitUntil([&] { return host.lastTransport.load() == 0xFA; }));
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < 25; ++i) {
        std::this_thread::sleep_until(next);
        feeder.send({0xF8});
        next += 20ms;
    }
    ASSERT_TRUE(waitUntil([&] { return host.clocks.load() >= 25; })) << host.clocks.load() << " clocks arrived";
    // A loaded machine may send them late; what arrives keeps the spacing they went out with,
    // neither gathered nor held back, to within a few of the server's periods.
    const double quarterMs = double(host.clock25Ns.load() - host.firstClockNs.load()) / 1e6;
    EXPECT_NEAR(quarterMs, feeder.sentQuarterMs(), 5 * 1000.0 * JackServer::kPeriod / JackServer::kRate);
    feeder.send({0xFC});
    ASSERT_TRUE(waitUntil([&] { return host.lastTransport.load() == 0xFC; }));

    // The note is still held when the port closes: the close releases it and the sound ends.
    ASSERT_TRUE(midi.close(port));
    EXPECT_EQ(midi.heldNotes(36), 0);
    EXPECT_TRUE(waitUntil([&] { return host.peakOfNextBlocks(5) < 1e-4f; }));

    device.stop();
    device.close();
}

TEST_F(JackDevicesTest, ShortMessagesReachAJackClientThroughAnOutputPort)
{
    MidiFeeder feeder;
    ASSERT_TRUE(feeder.ok()) << feeder.why;
    MidiIn midi(nullptr, midi::makeRtMidiBackend("Brakmor"));
    const int32_t port = indexOf(midi.getOutPortNames(), feeder.inPortName());
    ASSERT_GE(port, 0) << "our MIDI output does not list " << feeder.inPortName();
    ASSERT_TRUE(midi.openOut(port));
    EXPECT_EQ(HostSettingsKey::readString("midioutdevicename"), feeder.inPortName());
    std::this_thread::sleep_for(50ms); // the connection settles

    EXPECT_TRUE(midi.sendShortMessage(0x643C90));
    EXPECT_TRUE(midi.sendShortMessage(0x003C80));
    std::vector<std::vector<uint8_t>> received;
    ASSERT_TRUE(feeder.receiveUntil(received, [](const auto& r) { return r.size() >= 2; }));
    EXPECT_EQ(received, (std::vector<std::vector<uint8_t>>{{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}}));
    EXPECT_TRUE(midi.closeOut(port));
}

// The client of a closed JACK output goes on running its process callback: closing and
// opening again while messages flow must not leave it reading freed memory.
TEST_F(JackDevicesTest, AJackOutputClosedAndOpenedAgainWhileSendingKeepsWorking)
{
    MidiFeeder feeder;
    ASSERT_TRUE(feeder.ok()) << feeder.why;
    MidiIn midi(nullptr, midi::makeRtMidiBackend("Brakmor"));
    const int32_t port = indexOf(midi.getOutPortNames(), feeder.inPortName());
    ASSERT_GE(port, 0) << "our MIDI output does not list " << feeder.inPortName();
    for (int round = 0; round < 60; ++round) {
        ASSERT_TRUE(midi.openOut(port)) << "round " << round;
        for (int i = 0; i < 8; ++i)
            midi.sendShortMessage(0x643C90);
        std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 7)));
        ASSERT_TRUE(midi.closeOut(port)) << "round " << round;
    }
    // Still one working output at the end.
    feeder.takeReceived();
    ASSERT_TRUE(midi.openOut(port));
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(midi.sendShortMessage(0x003C80));
    std::vector<std::vector<uint8_t>> received;
    ASSERT_TRUE(feeder.receiveUntil(received, [](const auto& r) {
        return !r.empty() && r.back() == std::vector<uint8_t>{0x80, 0x3C, 0x00};
    }));
    EXPECT_TRUE(midi.closeOut(port));
}

} // namespace
