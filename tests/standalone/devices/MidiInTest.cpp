/*
 * These tests drive MidiIn through a FakeMidiBackend that shares one FakeMidiPorts with the
 * fixture. The fixture changes the ports' lists and injected errors, and ports->play feeds
 * incoming bytes as if a device sent them. FakeMidiHost records what MidiIn passes on as strings,
 * DebugTexts collects error texts, and HostSettingsKey shows which port names were saved. Messages
 * are packed with the status in the lowest byte, so 90 3C 64 is "msg 643C90".
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DebugTexts.h"
#include "MidiFakes.h"
#include "HostSettingsKey.h"
#include "MidiIn.h"
#include "TempFolder.h"

namespace {

using Events = std::vector<std::string>;

// The sender runs on its own thread: wait for what it should have sent.
template <class Pred>
bool waitUntil(Pred pred)
{
    // The sender thread gets five seconds, polled every millisecond; a false result lets the
    // caller's ASSERT fail instead of hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class MidiInTest : public ::testing::Test {
protected:
    MidiInTest()
    {
        // "Keys" appears twice, at indices 0 and 2, so findInPort's choice between equal names can
        // be checked.
        ports->inputs = {"Keys", "Pads", "Keys"};
        ports->outputs = {"Synth A", "Synth B"};
    }

    std::unique_ptr<MidiIn> make(MidiPortHost* h)
    {
        // Every MidiIn gets its own backend over the same shared ports, so changes the test makes
        // to ports reach it after construction.
        return std::make_unique<MidiIn>(h, std::make_unique<FakeMidiBackend>(ports));
    }

    std::unique_ptr<MidiIn> startedOnPort0()
    {
        auto m = make(&host);
        // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT, so the
        // instance is returned even if opening failed.
        EXPECT_TRUE(m->open(0));
        EXPECT_TRUE(m->start(0));
        return m;
    }

    ScopedRegistry registry;
    DebugTexts texts;
    std::shared_ptr<FakeMidiPorts> ports = std::make_shared<FakeMidiPorts>();
    FakeMidiHost host;
};

TEST_F(MidiInTest, ListsThePortsOnceAndFindsThemByName)
{
    auto m = make(&host);
    EXPECT_EQ(m->getInPortNames(), (std::vector<std::string>{"Keys", "Pads", "Keys"}));
    EXPECT_EQ(m->getOutPortNames(), (std::vector<std::string>{"Synth A", "Synth B"}));
    EXPECT_EQ(m->findInPort("Pads"), 1);
    // An unknown name answers 0, which is indistinguishable from the first port's index.
    EXPECT_EQ(m->findInPort("Keys"), 2); // of two ports with one name, the later
    EXPECT_EQ(m->findInPort("Unplugged"), 0);
    ports->inputs.push_back("Late");
    // "Late" is added after the MidiIn was made and is not found, so the list is taken once.
    EXPECT_EQ(m->findInPort("Late"), 0);
    // Index 3 fails even though ports now has four inputs, again because the list is taken once.
    EXPECT_FALSE(m->open(3));
}

TEST_F(MidiInTest, InputPortTransitions)
{
    auto m = make(&host);
    EXPECT_EQ(m->getOpenInPort(), -1);
    EXPECT_FALSE(m->start(1));
    EXPECT_FALSE(m->stop(1));
    EXPECT_FALSE(m->close(1));
    EXPECT_FALSE(m->open(-1));
    EXPECT_FALSE(m->open(3));

    ASSERT_TRUE(m->open(1));
    EXPECT_TRUE(texts.has("Midi in device opened"));
    EXPECT_EQ(HostSettingsKey::readString("midiindevicename"), "Pads");
    EXPECT_FALSE(m->open(1));
    EXPECT_EQ(m->getOpenInPort(), 1);

    // Nothing is passed on before start or after stop.
    ports->play(1, {0x90, 60, 100});
    EXPECT_TRUE(host.events.empty());
    ASSERT_TRUE(m->start(1));
    ports->play(1, {0x90, 60, 100});
    // The first note-on, played before start, is not counted; only the one after start reaches the
    // host.
    EXPECT_EQ(host.events, (Events{"msg 643C90"}));
    ASSERT_TRUE(m->stop(1));
    ports->play(1, {0x80, 60, 0});
    // The "cc126" comes from stop itself. The note-off played afterwards is not passed on, so note
    // 60 stays held.
    EXPECT_EQ(host.events, (Events{"msg 643C90", "cc126"}));

    // Closing a started port stops it first.
    ASSERT_TRUE(m->start(1));
    host.events.clear();
    ASSERT_TRUE(m->close(1));
    // Close stops first (cc126) and then releases note 60, still held since the note-off arrived
    // while stopped, as 80 3C 00.
    EXPECT_EQ(host.events, (Events{"cc126", "msg 003C80"}));
    EXPECT_FALSE(ports->openInputs[1].open);
    EXPECT_EQ(m->getOpenInPort(), -1);
    EXPECT_FALSE(m->close(1));
    EXPECT_TRUE(m->open(1));
}

TEST_F(MidiInTest, InputOpenFailuresAreReportedAndChangeNothing)
{
    const std::vector<std::pair<midi::MMRESULT, std::string>> cases = {
        {2, "MidiIn::open port:1 ERROR:The specified device identifier is out of range"},
        {4, "MidiIn::open port:1 ERROR:The specified resource is already allocated"},
        {7, "MidiIn::open port:1 ERROR:The system is unable to allocate or lock memory"},
        {10, "MidiIn::open port:1 ERROR:The flags specified by dwFlags are invalid"},
        {11, "MidiIn::open port:1 ERROR:The specified pointer or structure is invalid"},
        {1, ""},
    };
    auto m = make(&host);
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        texts.texts().clear();
        ports->inputOpenErrors = {{1, code}};
        // Each injected open error must leave the port closed. Code 1 expects no text at all.
        EXPECT_FALSE(m->open(1));
        EXPECT_EQ(m->getOpenInPort(), -1);
        EXPECT_EQ(texts.texts(), text.empty() ? Events{} : Events{text});
    }
    // A failed open never saves the port name.
    EXPECT_FALSE(HostSettingsKey::readString("midiindevicename"));
}

TEST_F(MidiInTest, AFailedCloseKeepsThePortOpen)
{
    auto m = startedOnPort0();
    ports->inputCloseErrors = {{0, midi::MMSYSERR_INVALHANDLE}};
    // The close error leaves the port open, and closing again once the error is cleared succeeds.
    EXPECT_FALSE(m->close(0));
    EXPECT_EQ(m->getOpenInPort(), 0);
    ports->inputCloseErrors.clear();
    EXPECT_TRUE(m->close(0));
}

TEST_F(MidiInTest, MessagesGoWhereTheyBelong)
{
    struct Case {
        std::vector<uint8_t> bytes;
        Events events;
    };
    const std::vector<Case> cases = {
        {{0xFA}, {"transport 0000FA"}},
        {{0xFB}, {"transport 0000FB"}},
        {{0xFC}, {"transport 0000FC"}},
        {{0xF2, 0x10, 0x02}, {"transport 0210F2"}},
        {{0xFE}, {"transport 0000FE"}},
        {{0xFF}, {"transport 0000FF"}},
        {{0xF8}, {"clock"}},
        {{0x9F, 36, 127}, {"msg 7F249F"}},
        {{0xE3, 0x00, 0x40}, {"msg 4000E3"}},
        {{0xB0, 74, 20}, {"msg 144AB0"}},
        {{0xC2, 5}, {"msg 0005C2"}},
        {{0xF1, 0x20}, {"msg 0020F1"}},
        {{0xF0, 0x7E, 0x7F, 0xF7}, {}},
        {{0x3C, 0x40}, {}},
        {{0x90}, {"msg 000090"}},
        {{0x90, 0xFF, 0xFF}, {"msg 7F7F90"}},
    };
    auto m = startedOnPort0();
    for (const Case& c : cases) {
        host.events.clear();
        ports->play(0, c.bytes);
        // System bytes go to transport and 0xF8 to clock. Channel and 0xF1 messages go to msg.
        // SysEx and data without a status are dropped, a lone status is padded with zeros, and
        // data bytes are masked to seven bits (0xFF gives 0x7F).
        EXPECT_EQ(host.events, c.events) << FakeMidiHost::hex(c.bytes[0]);
    }
    // An empty message from a backend is survived.
    const auto& in = ports->openInputs.at(0);
    host.events.clear();
    // Calls the fake's stored handler directly with no data, as a backend might.
    in.handler(nullptr, 0, in.user);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(MidiInTest, ClosingReleasesTheNotesStillHeld)
{
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> played;
        Events releases;
    };
    const std::vector<Case> cases = {
        {"released by velocity 0", {{0x90, 60, 100}, {0x90, 60, 0}}, {}},
        {"two held", {{0x90, 60, 100}, {0x90, 64, 100}}, {"msg 003C80", "msg 004080"}},
        {"twice on, once off", {{0x90, 60, 100}, {0x90, 60, 90}, {0x80, 60, 0}}, {"msg 003C80"}},
        {"any channel, released on channel 1", {{0x95, 48, 100}}, {"msg 003080"}},
        {"an off without an on releases nothing", {{0x80, 50, 0}}, {}},
        {"an off before its on: the key is held", {{0x80, 50, 0}, {0x90, 50, 100}}, {"msg 003280"}},
        {"two offs before the on, on another channel", {{0x80, 50, 0}, {0x92, 50, 0}, {0x91, 50, 100}}, {"msg 003280"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = startedOnPort0();
        for (const auto& bytes : c.played)
            ports->play(0, bytes);
        // Stopping first puts stop's cc126 before the clear, so only the releases from close are
        // compared.
        m->stop(0);
        host.events.clear();
        ASSERT_TRUE(m->close(0));
        // Held notes are counted per note across channels and released with status 0x80 on channel
        // 1. A note-off with nothing held is not remembered against a later note-on.
        EXPECT_EQ(host.events, c.releases);
        for (int note = 0; note < 128; ++note)
            EXPECT_EQ(m->heldNotes(note), 0);
    }
}

TEST_F(MidiInTest, AHeldNoteCountNeverGoesBelowZero)
{
    auto m = startedOnPort0();
    ports->play(0, {0x80, 60, 0});
    ports->play(0, {0x90, 60, 0});
    // Neither the note-off nor the velocity-0 note-on takes the count below zero.
    EXPECT_EQ(m->heldNotes(60), 0);
    ports->play(0, {0x90, 60, 100});
    EXPECT_EQ(m->heldNotes(60), 1);
    ports->play(0, {0x80, 60, 0});
    ports->play(0, {0x80, 60, 0});
    // One note-on followed by two note-offs ends at 0, not -1.
    EXPECT_EQ(m->heldNotes(60), 0);
}

TEST_F(MidiInTest, WithoutAHostInputDoesNothing)
{
    auto m = make(nullptr);
    ASSERT_TRUE(m->open(0));
    ASSERT_TRUE(m->start(0));
    ports->play(0, {0x90, 60, 100});
    // Without a host nothing is counted, yet every port transition still succeeds.
    EXPECT_EQ(m->heldNotes(60), 0);
    EXPECT_TRUE(m->stop(0));
    EXPECT_TRUE(m->close(0));
}

TEST_F(MidiInTest, OutputPortsSendEveryMessageToEveryOpenPort)
{
    auto m = make(&host);
    EXPECT_FALSE(m->hasOpenOutPort());
    EXPECT_FALSE(m->sendShortMessage(0x643C90));
    EXPECT_EQ(m->getOpenOutPort(), -1);
    // There are only two outputs, so index 2 fails.
    EXPECT_FALSE(m->openOut(2));
    EXPECT_FALSE(m->closeOut(0));

    ASSERT_TRUE(m->openOut(1));
    EXPECT_EQ(HostSettingsKey::readString("midioutdevicename"), "Synth B");
    EXPECT_FALSE(m->openOut(1));
    ASSERT_TRUE(m->openOut(0));
    // With ports 1 and 0 both open, getOpenOutPort answers the first one opened.
    EXPECT_EQ(m->getOpenOutPort(), 1);
    EXPECT_TRUE(m->hasOpenOutPort());

    EXPECT_TRUE(m->sendShortMessage(0x643C90));
    EXPECT_TRUE(m->sendShortMessage(0x0005C0));
    EXPECT_TRUE(m->sendShortMessage(0x0000F8));
    // Sending happens on another thread, so the test waits for all six copies. Each message goes
    // to every open port in opening order, trimmed to its length by status: three bytes for 0x90,
    // two for 0xC0, one for 0xF8.
    ASSERT_TRUE(waitUntil([&] { return ports->sentCount() == 6; }));
    using Sent = std::vector<std::pair<int32_t, std::vector<uint8_t>>>;
    EXPECT_EQ(ports->takeSent(), (Sent{{1, {0x90, 0x3C, 0x64}},
                                       {0, {0x90, 0x3C, 0x64}},
                                       {1, {0xC0, 0x05}},
                                       {0, {0xC0, 0x05}},
                                       {1, {0xF8}},
                                       {0, {0xF8}}}));

    ASSERT_TRUE(m->closeOut(1));
    EXPECT_FALSE(ports->openOutputs[1]);
    EXPECT_TRUE(m->sendShortMessage(0x003C80));
    ASSERT_TRUE(waitUntil([&] { return ports->sentCount() == 1; }));
    EXPECT_EQ(ports->takeSent(), (Sent{{0, {0x80, 0x3C, 0x00}}}));

    ASSERT_TRUE(m->closeOut(0));
    EXPECT_FALSE(m->hasOpenOutPort());
    // Once no output is open, sending fails.
    EXPECT_FALSE(m->sendShortMessage(0x643C90));
    // Open again after the last one closed: the sender comes back.
    ASSERT_TRUE(m->openOut(0));
    EXPECT_TRUE(m->sendShortMessage(0x643C90));
    EXPECT_TRUE(waitUntil([&] { return ports->sentCount() == 1; }));
}

TEST_F(MidiInTest, OutputFailuresAreReportedAndChangeNothing)
{
    const std::vector<std::pair<midi::MMRESULT, std::string>> openCases = {
        {2, "The specified device identifier is out of range."},
        {4, "The specified resource is already allocated."},
        {7, "The system is unable to allocate or lock memory."},
        {11, "The specified pointer or structure is invalid."},
        {68, "No MIDI port was found."},
        {1, ""},
    };
    auto m = make(&host);
    for (const auto& [code, text] : openCases) {
        SCOPED_TRACE(code);
        texts.texts().clear();
        ports->outputOpenErrors = {{0, code}};
        EXPECT_FALSE(m->openOut(0));
        EXPECT_FALSE(m->hasOpenOutPort());
        // Output error texts carry no "MidiIn::open" prefix, unlike the input ones.
        EXPECT_EQ(texts.texts(), text.empty() ? Events{} : Events{text});
    }
    EXPECT_FALSE(HostSettingsKey::readString("midioutdevicename"));

    const std::vector<std::pair<midi::MMRESULT, std::string>> closeCases = {
        {5, "The specified device handle is invalid."},
        {7, "The system is unable to load mapper string description."},
        {65, "Buffers are still in the queue."},
        {1, ""},
    };
    ports->outputOpenErrors.clear();
    ASSERT_TRUE(m->openOut(0));
    for (const auto& [code, text] : closeCases) {
        SCOPED_TRACE(code);
        texts.texts().clear();
        ports->outputCloseErrors = {{0, code}};
        EXPECT_FALSE(m->closeOut(0));
        // A failed output close leaves the port open and still counted.
        EXPECT_EQ(m->getOpenOutPort(), 0);
        EXPECT_TRUE(m->hasOpenOutPort());
        EXPECT_EQ(texts.texts(), text.empty() ? Events{} : Events{text});
    }
    ports->outputCloseErrors.clear();
    EXPECT_TRUE(m->closeOut(0));
}

TEST_F(MidiInTest, CloseAllClosesEverythingQuietly)
{
    auto m = startedOnPort0();
    ASSERT_TRUE(m->open(1));
    ASSERT_TRUE(m->openOut(0));
    ports->play(0, {0x90, 60, 100});
    host.events.clear();
    m->closeAll();
    // closeAll sends nothing to the host, neither cc126 nor a release for the held note 60.
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(ports->openInputs[0].open);
    EXPECT_FALSE(ports->openInputs[1].open);
    EXPECT_FALSE(ports->openOutputs[0]);
    EXPECT_EQ(m->getOpenInPort(), -1);
    EXPECT_EQ(m->getOpenOutPort(), -1);
    EXPECT_FALSE(m->hasOpenOutPort());
}

} // namespace
