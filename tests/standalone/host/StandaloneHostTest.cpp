#include "StandaloneHost.h"

#include "AllocationCounter.h"
#include "AudioFakes.h"
#include "BrakmorVst2.h"
#include "LockstepThread.h"
#include "MidiFakes.h"
#include "StandaloneRig.h"
#include "TempFolder.h"
#include "WinRegistry.h"
#include "X11KeyboardHook.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <set>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

// Last: the X11 headers define names that the others use.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class FakeKeyboardHook : public KeyboardHook {
public:
    bool install() override { return installed = works; }
    void remove() override { installed = false; }
    bool works = true;
    bool installed = false;
};

// The object made with the host's callback, the way the program makes it; no devices.
struct HostRig {
    ScopedRegistry registry;
    Brakmor* object = new Brakmor(hostCallback);
    std::unique_ptr<StandaloneHost> host = std::make_unique<StandaloneHost>(object->getAeffect());

    ~HostRig()
    {
        host.reset();
        delete object;
    }

    std::vector<uint32_t> drain()
    {
        host->fillVstEvents();
        std::vector<uint32_t> out;
        const VstEvents* list = host->vstEvents();
        for (int32_t i = 0; i < list->numEvents; ++i) {
            const auto* e = reinterpret_cast<const VstMidiEvent*>(list->events[i]);
            EXPECT_EQ(e->type, kVstMidiType);
            EXPECT_EQ(e->byteSize, 32);
            EXPECT_EQ(e->flags, kVstMidiEventIsRealtime);
            EXPECT_EQ(e->deltaFrames, 0);
            out.push_back(uint32_t(uint8_t(e->midiData[0])) | uint32_t(uint8_t(e->midiData[1])) << 8 |
                          uint32_t(uint8_t(e->midiData[2])) << 16);
        }
        return out;
    }

    // Renders some blocks and gives the peak.
    float render(int blocks = 8)
    {
        std::vector<float> left(512), right(512);
        float* outs[2] = {left.data(), right.data()};
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            host->sendMidiToPlugin();
            host->processReplacing(nullptr, outs, 512);
            for (float v : left)
                peak = std::max(peak, std::fabs(v));
        }
        return peak;
    }
};

uint32_t noteOn(int note)
{
    return 0x90u | uint32_t(note) << 8 | 0x70u << 16;
}
uint32_t noteOff(int note)
{
    return 0x80u | uint32_t(note) << 8;
}

TEST(StandaloneHost, AnswersThePluginsCallsBack)
{
    HostRig rig;
    AEffect* e = rig.object->getAeffect();
    EXPECT_EQ(e->user, rig.host.get());
    EXPECT_EQ(hostCallback(e, audioMasterVersion, 0, 0, nullptr, 0), 2400);
    char text[64] = {};
    EXPECT_EQ(hostCallback(e, audioMasterGetVendorString, 0, 0, text, 0), 1);
    EXPECT_STREQ(text, "Veldrinax");
    EXPECT_EQ(hostCallback(e, audioMasterGetProductString, 0, 0, text, 0), 1);
    EXPECT_STREQ(text, "Gobrin Host v1.2");
    char cando[] = "sendVstEvents";
    EXPECT_EQ(hostCallback(e, audioMasterCanDo, 0, 0, cando, 0), 0);
    EXPECT_EQ(hostCallback(e, audioMasterWantMidi, 0, 0, nullptr, 0), 0);

    const auto* info = reinterpret_cast<const VstTimeInfo*>(hostCallback(e, audioMasterGetTime, 0, 0, nullptr, 0));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->tempo, 120.0);
    EXPECT_EQ(info->flags, 0x2E00);

    // Sizes: refused above 1800 pixels, and refused before there is a window to size.
    StandaloneHost::setMainWindow(0);
    EXPECT_EQ(hostCallback(e, audioMasterSizeWindow, 1365, 900, nullptr, 0), 0);
    StandaloneHost::setMainWindow(0x400001);
    EXPECT_NE(hostCallback(e, audioMasterSizeWindow, 1365, 900, nullptr, 0), 0);
    EXPECT_EQ(hostCallback(e, audioMasterSizeWindow, 1820, 1220, nullptr, 0), 0);
    StandaloneHost::setMainWindow(0);

    // No MIDI ports: the plug-in's output goes nowhere.
    EXPECT_EQ(hostCallback(e, audioMasterProcessEvents, 0, 0, nullptr, 0), 0);
}

// The 26 keys of the two keyboard rows: the virtual key, its note, and the key symbols (plain
// and with Shift) that X11 gives for it on a US layout.
struct ComputerKey {
    int vk;
    int note;
    KeySym symbol, shifted;
};
const ComputerKey kComputerKeys[] = {
    {'A', 60, XK_a, XK_A},           {'2', 61, XK_2, XK_at},
    {'Z', 62, XK_z, XK_Z},           {'3', 63, XK_3, XK_numbersign},
    {'E', 64, XK_e, XK_E},           {'R', 65, XK_r, XK_R},
    {'5', 66, XK_5, XK_percent},     {'T', 67, XK_t, XK_T},
    {'6', 68, XK_6, XK_asciicircum}, {'Y', 69, XK_y, XK_Y},
    {'7', 70, XK_7, XK_ampersand},   {'U', 71, XK_u, XK_U},
    {'I', 72, XK_i, XK_I},           {'W', 48, XK_w, XK_W},
    {'S', 49, XK_s, XK_S},           {'X', 50, XK_x, XK_X},
    {'D', 51, XK_d, XK_D},           {'C', 52, XK_c, XK_C},
    {'V', 53, XK_v, XK_V},           {'G', 54, XK_g, XK_G},
    {'B', 55, XK_b, XK_B},           {'H', 56, XK_h, XK_H},
    {'N', 57, XK_n, XK_N},           {'J', 58, XK_j, XK_J},
    {188, 59, XK_comma, XK_less},    {190, 60, XK_period, XK_greater},
};

TEST(StandaloneHost, ComputerKeysPlayOnceAndAlwaysRelease)
{
    HostRig rig;
    StandaloneHost& h = *rig.host;
    for (const ComputerKey& k : kComputerKeys) {
        SCOPED_TRACE(k.vk);
        h.onComputerKey(0, k.vk);
        h.onComputerKey(0, k.vk); // auto-repeat
        h.onComputerKey(1, k.vk);
        EXPECT_EQ(rig.drain(), (std::vector<uint32_t>{noteOn(k.note), noteOff(k.note)}));
        // Released while Alt is held: the note still ends. Pressed with Alt: no note.
        h.onComputerKey(0, k.vk);
        h.onComputerKey(1, k.vk, true);
        h.onComputerKey(0, k.vk, true);
        EXPECT_EQ(rig.drain(), (std::vector<uint32_t>{noteOn(k.note), noteOff(k.note)}));
        h.onComputerKey(1, k.vk);
        h.onComputerKey(0, k.vk);
        EXPECT_EQ(rig.drain(), (std::vector<uint32_t>{noteOff(k.note), noteOn(k.note)}));
        h.onComputerKey(1, k.vk);
        rig.drain();
    }
    // Every other code plays nothing.
    for (int vk = -1; vk <= 300; ++vk) {
        if (std::any_of(std::begin(kComputerKeys), std::end(kComputerKeys),
                        [vk](const ComputerKey& k) { return k.vk == vk; }))
            continue;
        h.onComputerKey(0, vk);
        h.onComputerKey(1, vk);
    }
    EXPECT_EQ(rig.drain(), std::vector<uint32_t>{});
}

// The key symbols of a key, plain and shifted, give its virtual key.
TEST(StandaloneHost, X11KeySymbolsGiveTheVirtualKeys)
{
    for (const ComputerKey& k : kComputerKeys) {
        EXPECT_EQ(X11KeyboardHook::virtualKeyOf(k.symbol, k.shifted), k.vk) << k.vk;
        if (k.shifted >= XK_A && k.shifted <= XK_Z) {
            EXPECT_EQ(X11KeyboardHook::virtualKeyOf(k.shifted, k.symbol), k.vk) << "with Caps Lock " << k.vk;
        }
    }
    struct Case {
        KeySym symbol, shifted;
        int vk;
    };
    const Case others[] = {
        // A number row whose digits need Shift still plays its black keys.
        {XK_eacute, XK_2, '2'},
        {XK_quotedbl, XK_3, '3'},
        {XK_parenleft, XK_5, '5'},
        {XK_minus, XK_6, '6'},
        {XK_egrave, XK_7, '7'},
        // Keys that play nothing.
        {XK_q, XK_Q, 'Q'},
        {XK_F1, XK_F1, 0},
        {XK_space, XK_space, 0},
        {XK_semicolon, XK_colon, 0},
        {XK_Alt_L, XK_Meta_L, 0},
        {XK_Return, XK_Return, 0},
        {NoSymbol, NoSymbol, 0},
    };
    for (const Case& c : others)
        EXPECT_EQ(X11KeyboardHook::virtualKeyOf(c.symbol, c.shifted), c.vk) << XKeysymToString(c.symbol);
}

// A run loop that only keeps the handler, for the test to call when events are due.
struct HeldRunLoop : VSTGUI::X11::IRunLoop {
    bool registerEventHandler(int, VSTGUI::X11::IEventHandler* h) override { return (handler = h) != nullptr; }
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler*) override
    {
        handler = nullptr;
        return true;
    }
    bool registerTimer(uint64_t, VSTGUI::X11::ITimerHandler*) override { return false; }
    bool unregisterTimer(VSTGUI::X11::ITimerHandler*) override { return false; }
    VSTGUI::X11::IEventHandler* handler = nullptr;
};

// Real key presses on a private X server reach the host as notes, whichever window has the
// focus; with Alt held a press plays nothing and a release still ends its note.
TEST(StandaloneHost, KeysOfTheXServerPlayTheirNotes)
{
    auto* server = brakmor::test::XvfbServer::shared();
    if (!server)
        GTEST_SKIP() << "no X server: " << brakmor::test::XvfbServer::why();
    HostRig rig;
    HeldRunLoop loop;
    X11KeyboardHook hook(*rig.host, loop, server->display().c_str());
    ASSERT_TRUE(hook.install());
    ASSERT_NE(loop.handler, nullptr);
    Display* d = XOpenDisplay(server->display().c_str());
    ASSERT_NE(d, nullptr);
    auto key = [d](KeySym s, bool down) { XTestFakeKeyEvent(d, XKeysymToKeycode(d, s), down, CurrentTime); };
    // Waits, without assuming speed, until the events sent have come in as notes.
    auto received = [&](size_t count) {
        XSync(d, False);
        std::vector<uint32_t> got;
        for (int i = 0; i < 500 && got.size() < count; ++i) {
            loop.handler->onEvent();
            for (uint32_t m : rig.drain())
                got.push_back(m);
            if (got.size() < count)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return got;
    };
    for (const ComputerKey& k : kComputerKeys) {
        SCOPED_TRACE(XKeysymToString(k.symbol));
        key(k.symbol, true);
        key(k.symbol, false);
        EXPECT_EQ(received(2), (std::vector<uint32_t>{noteOn(k.note), noteOff(k.note)}));
    }
    key(XK_q, true);
    key(XK_q, false);
    key(XK_z, true);
    key(XK_Alt_L, true);
    key(XK_z, false);
    key(XK_e, true);
    key(XK_e, false);
    key(XK_Alt_L, false);
    key(XK_e, true);
    key(XK_e, false);
    EXPECT_EQ(received(5), (std::vector<uint32_t>{noteOn(62), noteOff(62), noteOff(64), noteOn(64), noteOff(64)}));
    hook.remove();
    EXPECT_EQ(loop.handler, nullptr);
    XCloseDisplay(d);
}

TEST(StandaloneHost, CaptureOffReleasesTheHeldKeys)
{
    HostRig rig;
    StandaloneHost& h = *rig.host;
    FakeKeyboardHook hook;
    h.setKeyboardHook(&hook);
    hook.works = false;
    h.setKeyboardCapture(true);
    EXPECT_FALSE(h.isKeyboardCaptureOn());
    hook.works = true;
    h.setKeyboardCapture(true);
    ASSERT_TRUE(h.isKeyboardCaptureOn());
    h.onComputerKey(0, 'W');
    h.onComputerKey(0, 'I');
    h.onComputerKey(0, 'Q');
    rig.drain();
    h.setKeyboardCapture(false);
    EXPECT_FALSE(hook.installed);
    EXPECT_EQ(rig.drain(), (std::vector<uint32_t>{noteOff(72), noteOff(48)}));
    h.setKeyboardHook(nullptr);
}

TEST(StandaloneHost, EachProducerHasItsOwnRingAndNothingIsLostBetweenBlocks)
{
    HostRig rig;
    StandaloneHost& h = *rig.host;
    // A full ring drops what comes next; the other producer's ring still takes messages.
    for (uint32_t i = 0; i < 260; ++i)
        h.pushMidiMessage(0xB0u | (i & 0x7F) << 16);
    std::thread midiThread([&] {
        for (int i = 0; i < 10; ++i)
            h.pushMidiMessage(noteOn(40 + i));
    });
    midiThread.join();
    h.pushController126();

    const auto first = rig.drain();
    ASSERT_EQ(first.size(), 255u);
    // The input's messages come first, in order.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(first[size_t(i)], noteOn(40 + i));
    EXPECT_EQ(first[10], 0xB0u);
    const auto second = rig.drain();
    // The rest of the 255 the user-interface ring kept; controller 126 found it full.
    EXPECT_EQ(second.size(), 10u);
    EXPECT_TRUE(rig.drain().empty());
}

TEST(StandaloneHost, QueuedNotesAndClockReachThePlugin)
{
    HostRig rig;
    Brakmor& object = *rig.object;
    object.setParameter(StandaloneHost::kSyncTypeParam, 0.67f); // MIDI In
    object.resume();
    object.setSampleRate(48000.0f);
    object.setBlockSize(512);
    EXPECT_EQ(rig.render(), 0.0f);
    rig.host->pushMidiMessage(noteOn(45));
    EXPECT_GT(rig.render(), 0.01f);

    for (int i = 0; i < 25; ++i)
        rig.host->getTransport().onClockAt(100.0 + 20.0 * i);
    rig.render(1);
    const auto* info = reinterpret_cast<const VstTimeInfo*>(
        hostCallback(object.getAeffect(), audioMasterGetTime, 0, 0, nullptr, 0));
    EXPECT_DOUBLE_EQ(info->tempo, 125.0);
}

TEST(StandaloneHost, TheSyncTypeIsStoredAtExitAndReadAtStart)
{
    ScopedRegistry registry;
    EXPECT_EQ(StandaloneHost::readStoredSyncType(), 0.3333333432674408);
    {
        Brakmor* object = new Brakmor(hostCallback);
        object->setParameter(StandaloneHost::kSyncTypeParam, 0.0f);
        {
            StandaloneHost host(object->getAeffect());
        }
        delete object;
    }
    EXPECT_EQ(StandaloneHost::readStoredSyncType(), 0.0);
    StandaloneHost::storeSyncType(0.67);
    EXPECT_EQ(StandaloneHost::readStoredSyncType(), 0.67);

    // Stored values that are not an 8-byte value of the parameter's range give the default.
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\hostsettings", 0, nullptr, 0,
                                   win::KEY_WRITE, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    const double nan = std::nan("");
    const uint8_t shortValue[4] = {1, 2, 3, 4};
    win::RegSetValueExA(key, "synctype", 0, win::REG_BINARY, shortValue, 4);
    EXPECT_EQ(StandaloneHost::readStoredSyncType(), 0.3333333432674408);
    win::RegSetValueExA(key, "synctype", 0, win::REG_BINARY, reinterpret_cast<const uint8_t*>(&nan), 8);
    EXPECT_EQ(StandaloneHost::readStoredSyncType(), 0.3333333432674408);
    win::RegCloseKey(key);
}

// The program's audio callback over the fake sound card, block after block, with the
// program's own object: notes, controllers and MIDI clock from an input port (start, stop,
// continue, a tempo from the clocks), the computer keyboard, pattern switches asked for by
// the window thread and by host notes, and the object's MIDI going out to a port. The MIDI
// input thread and the window thread take their turns between the blocks. The whole
// callback, counted on the audio thread alone, allocates nothing from the first block on.
TEST(StandaloneHost, TheAudioCallbackAllocatesNothing)
{
    ScopedRegistry registry;
    FakePortAudio pa;
    pa.addApi(paALSA);
    pa.addDevice({"hw:Card", 0, 0, 2, 44100, {44100, 48000}});
    pa.defaultOutput = 0;
    auto ports = std::make_shared<FakeMidiPorts>();
    ports->inputs = {"Keys"};
    ports->outputs = {"Synth Out"};
    RecordingEditor editor;
    auto object = std::make_unique<Brakmor>(hostCallback); // outlives its host
    object->setEditorPort(&editor);
    object->setParameter(StandaloneHost::kSyncTypeParam, 0.0f); // HostSync: the transport of the MIDI clock
    object->setParameter(kPatternSync, 0.25f);                  // "1 Step"
    object->setParameter(kMidiAssign, 1.0f);
    {
        StandaloneHost host(object->getAeffect());
        auto audio = std::make_unique<AudioDevice>(&host, pa);
        audio->setBufferSize(256);
        ASSERT_TRUE(audio->initialize());
        ASSERT_TRUE(audio->open("hw:Card", paALSA, 0));
        ASSERT_TRUE(audio->start());
        auto midi = std::make_unique<MidiIn>(&host, std::make_unique<FakeMidiBackend>(ports));
        ASSERT_TRUE(midi->open(0));
        ASSERT_TRUE(midi->start(0));
        ASSERT_TRUE(midi->openOut(0));
        const AudioDevice* givenAudio = audio.get();
        const MidiIn* givenMidi = midi.get();
        host.useDevices(std::move(audio), std::move(midi));
        host.start();
        ASSERT_TRUE(host.isRunning());
        ASSERT_EQ(host.getAudioDevice(), givenAudio) << "start keeps the devices it was given";
        ASSERT_EQ(host.getMidiIn(), givenMidi);
        ASSERT_NE(pa.stream, nullptr);
        ASSERT_EQ(pa.stream->user, static_cast<AudioDeviceHost*>(&host));
        ASSERT_EQ(pa.stream->frames, 256u);

        constexpr int kBlocks = 480;
        std::vector<int64_t> allocations(kBlocks, 0);
        std::vector<float> left(512), right(512);
        float* outs[2] = {left.data(), right.data()};
        std::set<double> tempi;
        std::set<int32_t> transportFlags;
        float loudest = 0.0f;
        LockstepThread audioThread;
        LockstepThread midiThread;
        for (int block = 0; block < kBlocks; ++block) {
            midiThread.run([&] {
                auto play = [&](std::vector<uint8_t> bytes) { ports->play(0, std::move(bytes)); };
                // A block that starts, stops or continues sees the change; the next clock ends it.
                if (block == 1 || block == 300)
                    play({0xFA});
                else if (block == 200)
                    play({0xFC});
                else if (block == 250)
                    play({0xFB});
                else
                    for (int clocks = block % 3 == 0 ? 2 : 1; clocks > 0; --clocks)
                        play({0xF8});
                const uint8_t note = uint8_t(40 + (block / 8) % 24);
                if (block % 8 == 0)
                    play({0x90, note, 100});
                if (block % 8 == 4)
                    play({0x80, note, 0});
                play({0xB0, 21, uint8_t(block % 128)});
                play({0xE0, 0, uint8_t(block % 128)});
                if (block % 50 == 25) { // a host note below 32 picks a pattern
                    play({0x90, uint8_t((block / 50) % 32), 100});
                    play({0x80, uint8_t((block / 50) % 32), 0});
                }
            });
            // The window thread: the computer keyboard, the pattern selector, the editor's idle.
            if (block % 16 == 2)
                host.onComputerKey(0, 'A');
            if (block % 16 == 6)
                host.onComputerKey(1, 'A');
            if (block % 20 == 10)
                object->setParameter(kPatternTrigger, float((block / 20) % 8) / 31.0f);
            object->refreshEditorFromEngine();
            // Some audio layers give a buffer of another length now and then.
            const unsigned long frames = std::array<unsigned long, 4>{256, 256, 100, 512}[size_t(block) % 4];
            audioThread.run([&] {
                AllocationCounter counter;
                pa.stream->callback(nullptr, outs, frames, nullptr, 0, pa.stream->user);
                allocations[size_t(block)] = counter.count();
                const VstTimeInfo* info = host.getTimeInfo();
                tempi.insert(info->tempo);
                transportFlags.insert(info->flags & (kVstTransportPlaying | kVstTransportChanged));
            });
            for (size_t i = 0; i < frames; ++i)
                loudest = std::max(loudest, std::fabs(left[i]));
        }
        for (int block = 0; block < kBlocks; ++block)
            EXPECT_EQ(allocations[size_t(block)], 0) << "block " << block;

        // The blocks did what they were meant to.
        EXPECT_GT(loudest, 1e-3f);
        EXPECT_GE(tempi.size(), 2u) << "the clocks gave a tempo";
        EXPECT_EQ(transportFlags.size(), 4u) << "started, playing, stopped and stopped after a change";
        std::set<int32_t> patterns;
        for (const PatternMessage& m : editor.patterns)
            patterns.insert(m.index);
        EXPECT_GE(patterns.size(), 3u) << "patterns switched";
        host.shutdown();
        EXPECT_GT(ports->sentCount(), 0u) << "the sequencer's notes reached the output port";
    }
}

} // namespace
