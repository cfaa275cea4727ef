/*
 * Checks StandaloneHost, the host the program's own object runs in. The tests cover its answers to
 * the plug-in's callback, computer keys played as notes, keyboard capture through a fake hook, the
 * rings that queue MIDI for the plug-in, tempo from MIDI clock, and the sync type kept in the
 * registry. Each test makes a HostRig, which builds the object with hostCallback and a host on its
 * AEffect inside a private registry. Results come back through drain, which turns the host's VST
 * event list into packed 32-bit messages, or through render, which runs blocks and returns the
 * left channel's peak.
 */
#include "StandaloneHost.h"

#include "BrakmorVst2.h"
#include "TempFolder.h"
#include "WinRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

class FakeKeyboardHook : public KeyboardHook {
public:
    // Returns works and records it as installed, so a failing install leaves installed false.
    bool install() override { return installed = works; }
    void remove() override { installed = false; }
    bool works = true;
    bool installed = false;
};

// The object made with the host's callback, the way the program makes it; no devices.
struct HostRig {
    // Declared first, so it is built before the object and host and torn down after them.
    ScopedRegistry registry;
    Brakmor* object = new Brakmor(hostCallback);
    std::unique_ptr<StandaloneHost> host = std::make_unique<StandaloneHost>(object->getAeffect());

    // The host is built on the object's AEffect, so it is ended before the object is deleted.
    ~HostRig()
    {
        host.reset();
        delete object;
    }

    // Each call fills the event list once from what is queued, so calls in a row give successive
    // batches and end with an empty one, as the ring test relies on.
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
            // Packs the status in bits 0-7, the first data byte in bits 8-15 and the second in
            // bits 16-23, the same layout noteOn builds. The uint8_t casts keep a negative char
            // from sign-extending into the higher bits.
            out.push_back(uint32_t(uint8_t(e->midiData[0])) | uint32_t(uint8_t(e->midiData[1])) << 8 |
                          uint32_t(uint8_t(e->midiData[2])) << 16);
        }
        return out;
    }

    // Renders some blocks and gives the peak.
    float render(int blocks = 8)
    {
        // The 512-frame buffers match the 512 passed to processReplacing. Inputs are null, and
        // only the left channel is measured.
        std::vector<float> left(512), right(512);
        float* outs[2] = {left.data(), right.data()};
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            // Queued MIDI is handed to the plug-in before each block, so messages pushed before
            // render reach it ahead of the first block's audio.
            host->sendMidiToPlugin();
            host->processReplacing(nullptr, outs, 512);
            for (float v : left)
                peak = std::max(peak, std::fabs(v));
        }
        return peak;
    }
};

// Status 0x90 sits in the low byte, the note in the next byte and velocity 0x70 on top, so
// noteOn(60) is 0x703C90. noteOff uses status 0x80 and velocity 0.
uint32_t noteOn(int note) { return 0x90u | uint32_t(note) << 8 | 0x70u << 16; }
uint32_t noteOff(int note) { return 0x80u | uint32_t(note) << 8; }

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
    // With a window set, the 1365 by 900 size is taken, while 1820 by 1220 is over the limit.
    StandaloneHost::setMainWindow(0x400001);
    EXPECT_NE(hostCallback(e, audioMasterSizeWindow, 1365, 900, nullptr, 0), 0);
    EXPECT_EQ(hostCallback(e, audioMasterSizeWindow, 1820, 1220, nullptr, 0), 0);
    // The main window is static, so it is set back to 0 for the other tests.
    StandaloneHost::setMainWindow(0);

    // No MIDI ports: the plug-in's output goes nowhere.
    EXPECT_EQ(hostCallback(e, audioMasterProcessEvents, 0, 0, nullptr, 0), 0);
}

TEST(StandaloneHost, ComputerKeysPlayOnceAndAlwaysRelease)
{
    HostRig rig;
    StandaloneHost& h = *rig.host;
    h.onComputerKey(0, 'A');
    h.onComputerKey(0, 'A'); // auto-repeat
    h.onComputerKey(0, 'Q'); // not mapped
    h.onComputerKey(1, 'A');
    // Key code 188 plays note 59. Only the first press and the release of each mapped key reach
    // the drain below.
    h.onComputerKey(0, 188);
    h.onComputerKey(1, 188);
    h.onComputerKey(0, 300); // out of range
    EXPECT_EQ(rig.drain(), (std::vector<uint32_t>{noteOn(60), noteOff(60), noteOn(59), noteOff(59)}));

    // Released while Alt is held: the note still ends. Pressed with Alt: no note.
    h.onComputerKey(0, 'Z');
    h.onComputerKey(1, 'Z', true);
    h.onComputerKey(0, 'E', true);
    EXPECT_EQ(rig.drain(), (std::vector<uint32_t>{noteOn(62), noteOff(62)}));
    // E pressed with Alt made no note, yet its release still sends note-off 64, and the next plain
    // press plays it.
    h.onComputerKey(1, 'E');
    h.onComputerKey(0, 'E');
    EXPECT_EQ(rig.drain(), (std::vector<uint32_t>{noteOff(64), noteOn(64)}));
}

TEST(StandaloneHost, CaptureOffReleasesTheHeldKeys)
{
    HostRig rig;
    StandaloneHost& h = *rig.host;
    FakeKeyboardHook hook;
    h.setKeyboardHook(&hook);
    // An install that fails leaves capture reported off.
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
    // Turning capture off removes the hook and sends a note-off for each held key that played: the
    // two mapped keys give 72 and 48, while Q, unmapped, gives nothing.
    h.setKeyboardCapture(false);
    EXPECT_FALSE(hook.installed);
    EXPECT_EQ(rig.drain(), (std::vector<uint32_t>{noteOff(72), noteOff(48)}));
    // Leaves the host with no pointer to the local hook before that hook goes out of scope.
    h.setKeyboardHook(nullptr);
}

TEST(StandaloneHost, EachProducerHasItsOwnRingAndNothingIsLostBetweenBlocks)
{
    HostRig rig;
    // Below, 260 pushes come from the test thread. (i & 0x7F) << 16 puts the values 0 to 127,
    // wrapping, into the value byte of controller 0 on channel 1.
    StandaloneHost& h = *rig.host;
    // A full ring drops what comes next; the other producer's ring still takes messages.
    for (uint32_t i = 0; i < 260; ++i)
        h.pushMidiMessage(0xB0u | (i & 0x7F) << 16);
    // Pushes from this second thread go to the other producer's ring, which still has room.
    std::thread midiThread([&] {
        for (int i = 0; i < 10; ++i)
            h.pushMidiMessage(noteOn(40 + i));
    });
    midiThread.join();
    h.pushController126();

    // 255 = 10 from the thread + 245 from the test thread's ring; with the 10 left for the next
    // batch, that ring kept 255 of its 260 pushes.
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
    // Nothing sounds before a note is queued.
    EXPECT_EQ(rig.render(), 0.0f);
    rig.host->pushMidiMessage(noteOn(45));
    EXPECT_GT(rig.render(), 0.01f);

    // Clock times are 20 apart. At MIDI's 24 clocks to a quarter note, with times in milliseconds,
    // a beat lasts 480 ms, which is the 125 BPM checked below.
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
    // 0.3333333432674408 is 1/3 rounded to float and widened to double; it is what is read when
    // nothing is stored.
    EXPECT_EQ(StandaloneHost::readStoredSyncType(), 0.3333333432674408);
    {
        Brakmor* object = new Brakmor(hostCallback);
        object->setParameter(StandaloneHost::kSyncTypeParam, 0.0f);
        { StandaloneHost host(object->getAeffect()); }
        // Leaving the scope above ended the host, which stored the sync type 0 set on the object.
        delete object;
    }
    EXPECT_EQ(StandaloneHost::readStoredSyncType(), 0.0);
    StandaloneHost::storeSyncType(0.67);
    EXPECT_EQ(StandaloneHost::readStoredSyncType(), 0.67);

    // Stored values that are not an 8-byte value of the parameter's range give the default.
    win::HKEY key = nullptr;
    // Opens the same key the host reads, so that malformed values can be planted directly.
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\hostsettings", 0, nullptr,
                                   0, win::KEY_WRITE, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    const double nan = std::nan("");
    const uint8_t shortValue[4] = {1, 2, 3, 4};
    // Four bytes instead of eight.
    win::RegSetValueExA(key, "synctype", 0, win::REG_BINARY, shortValue, 4);
    EXPECT_EQ(StandaloneHost::readStoredSyncType(), 0.3333333432674408);
    // Eight bytes, but NaN, which lies in no range.
    win::RegSetValueExA(key, "synctype", 0, win::REG_BINARY, reinterpret_cast<const uint8_t*>(&nan), 8);
    EXPECT_EQ(StandaloneHost::readStoredSyncType(), 0.3333333432674408);
    win::RegCloseKey(key);
}

} // namespace
