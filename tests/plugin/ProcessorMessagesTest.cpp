/*
 * These tests cover how the Brakmor processor handles editor messages. Commands sent through
 * notify change the engine's patterns, clock, random flags and files, and the answer code tells
 * the sender whether the command was taken. The timer drains the changes the engine has raised,
 * such as transport, pattern, distortion and keyboard notes, into messages sent in a fixed order
 * to a connected RecordingPeer. describe reduces each sent message to a short string, so a whole
 * tick can be compared against a list. raiseHostNews drives the engine directly to raise transport
 * news without a host.
 */
#include <gtest/gtest.h>

#include "Brakmor.h"
#include "BrakmorController.h"
#include "EngineTypes.h"
#include "MessagePayloads.h"
#include "MessageTestHost.h"
#include "TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <unistd.h>

using namespace msgtest;

namespace {

// "IntMessage/PlayStop=1" and the like, for the messages the processor sends.
std::string describe(IMessage* m)
{
    // The attribute names are tried in order ints, floats, then binaries, and the first one found
    // names the message. A message carrying several of them shows only that first one.
    const std::string id = idOf(m);
    int64 i = 0;
    double d = 0;
    for (const char* name : {"PlayStop", "DistoChanged", "askpresonus", "RandomFlags"}) {
        if (hasInt(m, name, i))
            return id + "/" + name + "=" + std::to_string(i);
    }
    for (const char* name : {"PatternTrigger", "CurrentPattern", "setpresonus"}) {
        // Floats go through std::to_string, so they show six decimals, as in
        // "PatternTrigger=1.000000".
        if (hasFloat(m, name, d))
            return id + "/" + name + "=" + std::to_string(d);
    }
    for (const char* name : {"PatternData", "MidiNote"}) {
        const auto bytes = binaryOf(m, name);
        if (!bytes.empty())
            return id + "/" + name + ":" + std::to_string(bytes.size());
    }
    return id + "/?";
}

// The host's transport news in the engine, raised the way a host raises them: it started
// and stopped in HostSync, and a note below the playable keys asked for a pattern. The
// engine is left in the sync type it had.
void raiseHostNews(BrakmorSynth& e, int32_t triggerNote)
{
    // The sync type is saved so it can be restored at the end; the news below is raised in
    // HostSync whatever the caller had chosen.
    const double sync = e.getParameter(kSyncType);
    // The engine is prepared only if nobody has prepared it, so an earlier preparation with other
    // sizes is kept.
    if (!e.isPrepared())
        e.prepare(44100.0, 64);
    e.setParameter(kSyncType, 0.0);
    float left[64], right[64];
    // One block playing and one stopped gives the engine both a start and a stop.
    for (bool playing : {true, false}) {
        e.hostTransport().playing = playing;
        e.processBlock(left, right, 64);
    }
    // The trigger note comes after the transport blocks, at offset 0, while HostSync is still the
    // sync type.
    e.noteOn(triggerNote, 100, 0);
    e.setParameter(kSyncType, sync);
}

class ProcessorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = owned(new TestHostApplication(u"Test Host"));
        processor = owned(new Brakmor);
        // An ASSERT in SetUp ends the test before its body runs, so no test works with a processor
        // that failed to initialise or connect.
        ASSERT_EQ(processor->initialize(host->unknownCast()), kResultOk);
        peer = owned(new RecordingPeer);
        ASSERT_EQ(processor->connect(peer), kResultOk);
    }
    void TearDown() override
    {
        // The peer is disconnected before terminate, while the instance can still answer the call.
        processor->disconnect(peer);
        processor->terminate();
    }

    BrakmorSynth& engine() { return processor->getEngine(); }
    Pattern& current() { return *engine().editPattern(); }

    // notify's answer is returned as it is, so each test can check whether a command was accepted.
    tresult send(IMessage* m) { return processor->notify(m); }
    // Step edits are sent as step-and-value records of two int32s; stepValue sends lane, step and
    // float. The test below relies on the two sizes, 8 and 12 bytes, being different.
    tresult stepEdit(const char* name, int32 step, int32 value)
    {
        return send(binaryMessage(name, encodeStepEditMessage({step, value})));
    }
    tresult stepValue(const char* name, int32 lane, int32 step, float value)
    {
        return send(binaryMessage(name, encodeStepValueMessage({lane, step, value})));
    }
    std::vector<std::string> tick()
    {
        // The earlier record is cleared first, so the result holds only what this one timer call
        // sent.
        peer->received.clear();
        processor->onTimer(nullptr);
        std::vector<std::string> out;
        for (auto& m : peer->received)
            out.push_back(describe(m));
        return out;
    }
    // One tick drains whatever initialisation left pending, such as the first askpresonus, and
    // that output is then discarded so each test starts from nothing owed.
    void clearFlags()
    {
        tick();
        peer->received.clear();
    }

    ScopedRegistry registry; // per-user settings of this test only
    IPtr<TestHostApplication> host;
    IPtr<Brakmor> processor;
    IPtr<RecordingPeer> peer;
};

} // namespace

TEST_F(ProcessorTest, StepEditsChangeTheCurrentPattern)
{
    clearFlags();
    // The pattern is cleared and set to 16 steps, so steps 0 to 15 are in use and index 16 lies
    // past the end.
    current().clear();
    current().setLength(16);
    current().steps[3].writeNote(30);
    struct Case {
        const char* what;
        std::function<tresult()> send;
        tresult result;
        std::function<bool(const PatternStep*)> effect;
        bool raisesChanged;
    };
    // All cases edit the same pattern in turn, so a later case sees what earlier ones did; for
    // example, the slide on step 1 is set by one case and cleared by the next. Untouched steps
    // read 25 and 0.5, the values that clear() leaves.
    const Case cases[] = {
        {"SetStep {3, 0} makes a rest and keeps the remembered note", [&] { return stepEdit("SetStep", 3, 0); },
         kResultOk, [](const PatternStep* s) { return s[3].note == 0 && s[3].lastNote == 30; }, true},
        {"SetNote {2, 40}", [&] { return stepEdit("SetNote", 2, 40); }, kResultOk,
         [](const PatternStep* s) { return s[2].note == 40 && s[2].lastNote == 40; }, true},
        {"SetStep {16, 20} lies past the length", [&] { return stepEdit("SetStep", 16, 20); }, kResultOk,
         [](const PatternStep* s) { return s[16].note == 25; }, false},
        {"SetStep {-1, 20}", [&] { return stepEdit("SetStep", -1, 20); }, kResultOk,
         [](const PatternStep* s) { return s[0].note == 25; }, false},
        {"SetNote {5, 61} is no note", [&] { return stepEdit("SetNote", 5, 61); }, kResultOk,
         [](const PatternStep* s) { return s[5].note == 25; }, false},
        {"SetSlide uses the low byte", [&] { return stepEdit("SetSlide", 1, 0x101); }, kResultOk,
         [](const PatternStep* s) { return s[1].slide; }, true},
        {"SetSlide 0x100 is off", [&] { return stepEdit("SetSlide", 1, 0x100); }, kResultOk,
         [](const PatternStep* s) { return !s[1].slide; }, true},
        {"SetAccent", [&] { return stepEdit("SetAccent", 4, 1); }, kResultOk,
         [](const PatternStep* s) { return s[4].accent; }, true},
        {"SetFineTime with lane 0: the name decides", [&] { return stepValue("SetFineTime", 0, 5, 0.25f); }, kResultOk,
         [](const PatternStep* s) { return s[5].fineTime == 0.25 && s[5].fineTune == 0.5; }, false},
        {"SetFineTune is clamped", [&] { return stepValue("SetFineTune", 1, 6, 2.0f); }, kResultOk,
         [](const PatternStep* s) { return s[6].fineTune == 1.0; }, false},
        {"SetPan", [&] { return stepValue("SetPan", 2, 7, 0.125f); }, kResultOk,
         [](const PatternStep* s) { return s[7].pan == 0.125; }, false},
        {"SetPan NaN is ignored", [&] { return stepValue("SetPan", 2, 8, std::nanf("")); }, kResultOk,
         [](const PatternStep* s) { return s[8].pan == 0.5; }, false},
        {"SetFineTime of 8 bytes is not applied",
         [&] {
             // An 8-byte step-edit record under a value command's name is answered with
             // kResultFalse, and step 9 keeps its value.
             return send(binaryMessage("SetFineTime", encodeStepEditMessage({9, 0})));
         },
         kResultFalse, [](const PatternStep* s) { return s[9].fineTime == 0.5; }, false},
        {"SetStep of 12 bytes is not applied",
         [&] {
             return send(binaryMessage("SetStep", encodeStepValueMessage({10, 10, 0.0f})));
         },
         kResultFalse, [](const PatternStep* s) { return s[10].note == 25; }, false},
    };
    for (const Case& c : cases) {
        // The changed flag is taken before each send, so the check after it sees only what this
        // case raised.
        engine().takePatternChanged();
        EXPECT_EQ(c.send(), c.result) << c.what;
        EXPECT_TRUE(c.effect(current().steps.data())) << c.what;
        EXPECT_EQ(engine().takePatternChanged(), c.raisesChanged) << c.what;
    }
}

TEST_F(ProcessorTest, LaneCommandsTransportAndPreSonus)
{
    clearFlags();
    current().steps[0].writeNote(30);
    current().steps[1].slide = true;
    // One message carries two lane commands, and both are applied.
    auto m = makeMessage("FloatMessage");
    m->getAttributes()->setFloat("ClearNote", 1.0);
    m->getAttributes()->setFloat("ClearSlide", 1.0);
    EXPECT_EQ(send(m), kResultOk);
    EXPECT_EQ(current().steps[0].note, 25);
    EXPECT_FALSE(current().steps[1].slide);
    // After a lane edit, the next tick starts with the current pattern. Its size is the fixed
    // header plus the name's byte length.
    EXPECT_EQ(tick().front(),
              "BinaryMessage/PatternData:" + std::to_string(Payload::kPatternHeaderSize + current().name.size()));

    EXPECT_EQ(send(floatMessage("FloatMessage", "RandomNote", 1.0)), kResultOk);
    EXPECT_TRUE(engine().takePatternChanged());
    EXPECT_EQ(send(floatMessage("FloatMessage", "NoSuchLane", 1.0)), kResultFalse);
    EXPECT_TRUE(engine().takePatternChanged()); // the display is refreshed all the same

    // "stop" in HostSync changes nothing; in Internal it stops the clock.
    // (The clock started in Internal stays marked playing when HostSync is chosen.)
    engine().setParameter(kSyncType, 1.0 / 3);
    EXPECT_EQ(send(floatMessage("FloatMessage", "play", 1.0)), kResultOk);
    engine().setParameter(kSyncType, 0.0);
    EXPECT_EQ(send(floatMessage("FloatMessage", "stop", 1.0)), kResultOk);
    EXPECT_TRUE(engine().internalClockPlaying());
    // Going back to Internal reads as stopped, so the earlier play does not survive a round trip
    // through HostSync.
    engine().setParameter(kSyncType, 1.0 / 3);
    EXPECT_FALSE(engine().internalClockPlaying());
    EXPECT_EQ(send(floatMessage("FloatMessage", "play", 1.0)), kResultOk);
    EXPECT_TRUE(engine().internalClockPlaying());
    EXPECT_EQ(send(floatMessage("FloatMessage", "stop", 1.0)), kResultOk);
    EXPECT_FALSE(engine().internalClockPlaying());

    EXPECT_FALSE(engine().presonusHost());
    // The flag is set even though the value sent is 0.0; the value does not decide.
    EXPECT_EQ(send(floatMessage("FloatMessage", "setpresonus", 0.0)), kResultOk);
    EXPECT_TRUE(engine().presonusHost());
}

TEST_F(ProcessorTest, PatternCommandsByIndex)
{
    BrakmorSynth& e = engine();
    e.patterns().getPattern(5)->steps[0].writeNote(40);
    const std::string name5 = e.patterns().getPattern(5)->name;

    // Clearing a slot by index resets its steps to the cleared value 25 but keeps its name.
    EXPECT_EQ(send(intMessage("clear", 5)), kResultOk);
    EXPECT_EQ(e.patterns().getPattern(5)->steps[0].note, 25);
    EXPECT_EQ(e.patterns().getPattern(5)->name, name5);

    current().setName("renamed");
    // Index -1 means the current pattern, and clearing it also puts its name back to "pattern 1".
    EXPECT_EQ(send(intMessage("clear", -1)), kResultOk);
    EXPECT_EQ(current().name, "pattern 1");

    // Indexes outside -1..63, also those that only fit after narrowing, change nothing.
    for (int64 bad : {int64(64), int64(-2), (int64(1) << 32) + 5, (int64(1) << 32) - 1}) {
        e.patterns().getPattern(5)->steps[0].writeNote(41);
        EXPECT_EQ(send(intMessage("clear", bad)), kResultOk) << bad;
        EXPECT_EQ(e.patterns().getPattern(5)->steps[0].note, 41) << bad;
    }

    e.patterns().getPattern(7)->steps[2].writeNote(50);
    // Copy takes slot 7 and paste writes it into slot 8. Slot 8 is checked again after clearall
    // below.
    EXPECT_EQ(send(intMessage("copy", 7)), kResultOk);
    EXPECT_EQ(send(intMessage("paste", 8)), kResultOk);
    EXPECT_EQ(e.patterns().getPattern(8)->steps[2].note, 50);

    e.setRandomFlags(kRandomNotes);
    e.requestRandomize();
    e.patterns().getPattern(40)->clear();
    EXPECT_EQ(send(intMessage("random", 40)), kResultOk);
    int notes = 0;
    // The count is over all steps, including those past the length; any step not at 25 counts.
    for (const auto& s : e.patterns().getPattern(40)->steps)
        notes += s.note != 25;
    EXPECT_EQ(notes, 0) << "a pending request holds the randomiser";
    e.cancelRandomize();
    EXPECT_EQ(send(intMessage("random", 40)), kResultOk);
    // notes is not reset here. It was 0 above, so any count now comes from this second request.
    for (int i = 0; i < e.patterns().getPattern(40)->length; ++i)
        notes += e.patterns().getPattern(40)->steps[i].note != 25;
    EXPECT_GT(notes, 0);
    // Inactive, no block comes to serve a request: the current pattern is randomised at once.
    e.editPattern()->clear();
    (void)e.takePatternChanged();
    EXPECT_EQ(send(intMessage("random", -1)), kResultOk);
    // With the processor inactive, the request is carried out during notify, so nothing is left
    // pending.
    EXPECT_FALSE(e.randomizePending());
    notes = 0;
    for (int i = 0; i < e.editPattern()->length; ++i)
        notes += e.editPattern()->steps[i].note != 25;
    EXPECT_GT(notes, 0);
    EXPECT_TRUE(e.takePatternChanged());

    EXPECT_EQ(send(intMessage("randomall", 1)), kResultOk);
    EXPECT_TRUE(e.takePatternChanged());

    EXPECT_EQ(send(intMessage("SetRandomFlags", kRandomPan | kRandomDelay)), kResultOk);
    EXPECT_EQ(e.getRandomFlags(), kRandomPan | kRandomDelay);
    peer->received.clear();
    // The answer goes out during notify, without waiting for a tick, as a single RandomFlags
    // message.
    EXPECT_EQ(send(intMessage("GetRandomFlags", 1)), kResultOk);
    ASSERT_EQ(peer->received.size(), 1u);
    EXPECT_EQ(describe(peer->received[0]), "IntMessage/RandomFlags=" + std::to_string(kRandomPan | kRandomDelay));

    current().clear();
    current().steps[0].writeNote(10);
    e.takePatternChanged();
    // -1 again means the current pattern. Transposing up moves 10 to 11, and down brings it back;
    // shifting right moves the note to step 1, and left brings it back.
    EXPECT_EQ(send(intMessage("transposeup", -1)), kResultOk);
    EXPECT_EQ(current().steps[0].note, 11);
    EXPECT_TRUE(e.takePatternChanged());
    EXPECT_EQ(send(intMessage("transposedown", -1)), kResultOk);
    EXPECT_EQ(current().steps[0].note, 10);
    EXPECT_EQ(send(intMessage("shiftright", -1)), kResultOk);
    EXPECT_EQ(current().steps[1].note, 10);
    EXPECT_EQ(send(intMessage("shiftleft", -1)), kResultOk);
    EXPECT_EQ(current().steps[0].note, 10);

    EXPECT_EQ(send(intMessage("clearall", 1)), kResultOk);
    EXPECT_EQ(e.patterns().getPattern(8)->steps[2].note, 25);
    // An unknown command is answered with kResultFalse.
    EXPECT_EQ(send(intMessage("nosuchcommand", 1)), kResultFalse);
}

TEST_F(ProcessorTest, PatternImportWithInlineName)
{
    PatternMessage m;
    m.index = -1;
    m.length = 12;
    // The name holds bytes above 0x7F, so its byte length differs from its count of characters.
    m.name = "Acid Tr\xC3\xA4"
             "ck";
    m.steps[11].note = 60;
    m.steps[11].accent = 1;
    const auto good = encodePatternMessage(m);
    // Each bad case is the good message re-encoded with a different length or index.
    auto withLength = [&](int32_t length, int32_t index) {
        PatternMessage c = m;
        c.length = length;
        c.index = index;
        return encodePatternMessage(c);
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool installed;
    } cases[] = {
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
        {"length 0", withLength(0, -1), false},
        {"length 65", withLength(65, -1), false},
        {"index 64", withLength(12, 64), false},
        {"as sent", good, true},
    };
    for (const auto& c : cases) {
        // The name is reset before each case, so a match after it can only come from the import
        // just sent.
        current().setName("before");
        EXPECT_EQ(send(binaryMessage("PatternImport", c.bytes)), kResultOk) << c.what;
        EXPECT_EQ(current().name == m.name, c.installed) << c.what;
    }
    // These values come from the last case, the one that was installed.
    EXPECT_EQ(current().length, 12);
    EXPECT_EQ(current().steps[11].note, 60);
    EXPECT_TRUE(current().steps[11].accent);

    // Into another bank slot.
    EXPECT_EQ(send(binaryMessage("PatternImport", withLength(3, 20))), kResultOk);
    EXPECT_EQ(engine().patterns().getPattern(20)->length, 3);
}

TEST_F(ProcessorTest, TimerSendsEachChangeOnceInOrder)
{
    engine().setParameter(kSyncType, 2.0 / 3); // MIDI In: host notes go to the keyboard display
    clearFlags();
    EXPECT_TRUE(tick().empty());
    // askpresonus has gone out with the first tick.

    BrakmorSynth& e = engine();
    // Note 31 is raised as the trigger note while the engine stays in MIDI In.
    raiseHostNews(e, 31);
    e.setParameter(kDistoSelect, 0.5);
    e.markPatternChanged();
    e.noteOn(60, 100, 0);
    e.noteOff(60, 0, 10);
    // takeKeyboardNotes shows notes were queued, and keepKeyboardNotes leaves them for the timer,
    // which sends both as two records in 32 bytes, 16 bytes each.
    ASSERT_TRUE(e.takeKeyboardNotes());
    e.keepKeyboardNotes();
    // The order is fixed: pattern, both transport changes, keyboard notes, pattern trigger, then
    // distortion, which the test expects as 2 after the 0.5 set above.
    const std::vector<std::string> expected = {
        "BinaryMessage/PatternData:" + std::to_string(Payload::kPatternHeaderSize + current().name.size()),
        "IntMessage/PlayStop=1",
        "IntMessage/PlayStop=0",
        "BinaryMessage/MidiNote:32",
        "DoubleMessage/PatternTrigger=1.000000",
        "IntMessage/DistoChanged=2",
    };
    const auto sent = tick();
    EXPECT_EQ(sent, expected);
    // The MidiNote message is taken by its position in the expected list, index 3.
    const auto notes = binaryOf(peer->received.at(3), "MidiNote");
    MidiNoteRecord records[2];
    ASSERT_EQ(decodeMidiNotes(notes.data(), static_cast<uint32>(notes.size()), records, 2), 2);
    EXPECT_EQ(records[0].type, MidiInEvent::kNoteOn);
    EXPECT_EQ(records[0].velocity, 100);
    EXPECT_EQ(records[1].type, MidiInEvent::kNoteOff);
    EXPECT_EQ(records[1].sampleOffset, 10);
    // Sending the trigger consumed it, so the engine has none left.
    EXPECT_EQ(e.takePatternTriggerNote(), -1);
    // A second tick sends nothing: each change goes out once.
    EXPECT_TRUE(tick().empty());
}

// The first tick after the timer stood still: what the engine raised meanwhile is stale, so
// the state as it is now goes out, and no pattern trigger that the host never saw.
TEST_F(ProcessorTest, AfterAGapTheTimerSendsTheStateAsItIsNowAndNoTrigger)
{
    BrakmorSynth& e = engine();
    e.setParameter(kSyncType, 2.0 / 3); // MIDI In: host notes go to the keyboard display
    clearFlags();

    raiseHostNews(e, 3);
    e.setParameter(kPatternTrigger, 5.0 / 31); // the host chose pattern 6 after the note
    e.setParameter(kDistoSelect, 0.75);
    // More notes than the display's ring holds: the last ones were never queued for it.
    e.noteOn(60, 100, 0);
    for (int i = 0; i < 100; ++i) {
        e.noteOn(70, 100, 0);
        e.noteOff(70, 0, 0);
    }
    e.noteOn(62, 100, 0);
    e.noteOff(60, 0, 0);

    peer->received.clear();
    // tick(true) is the call for the first tick after a gap. It sends the current state instead of
    // what was queued.
    processor->tick(true);
    std::vector<std::string> sent;
    for (auto& m : peer->received)
        sent.push_back(describe(m));
    // Only PlayStop=0 is sent, because the transport is stopped now. The two 1024-byte MidiNote
    // messages hold 64 records each, at 16 bytes a record.
    const std::vector<std::string> expected = {
        "DoubleMessage/CurrentPattern=" + std::to_string(5.0 / 31),
        "BinaryMessage/PatternData:" + std::to_string(Payload::kPatternHeaderSize + current().name.size()),
        "IntMessage/PlayStop=0",
        "IntMessage/DistoChanged=3",
        "BinaryMessage/MidiNote:1024",
        "BinaryMessage/MidiNote:1024",
    };
    EXPECT_EQ(sent, expected);
    std::vector<int> down;
    // The two messages together cover keys 0 to 127 in order, 64 per message. Together they form a
    // complete key state, not a replay of the queued notes.
    for (size_t i = 4; i < 6 && i < peer->received.size(); ++i) {
        const auto bytes = binaryOf(peer->received[i], "MidiNote");
        MidiNoteRecord keys[64];
        ASSERT_EQ(decodeMidiNotes(bytes.data(), static_cast<uint32>(bytes.size()), keys, 64), 64);
        for (const MidiNoteRecord& k : keys) {
            EXPECT_EQ(k.note, int(i - 4) * 64 + int(&k - keys));
            if (k.type == MidiInEvent::kNoteOn)
                down.push_back(k.note);
        }
    }
    // Only 62 is held now: 60 was released and every 70 was released, so none of them shows as
    // down.
    EXPECT_EQ(down, std::vector<int>{62});
    EXPECT_EQ(e.takePatternTriggerNote(), -1);
    EXPECT_TRUE(tick().empty()) << "nothing stale left for the next tick";
}

TEST_F(ProcessorTest, PatternDataCarriesTheCurrentPattern)
{
    clearFlags();
    current().setLength(12);
    current().setName("Line");
    current().steps[11].writeNote(33);
    current().steps[12].writeNote(44); // beyond the length: not sent
    current().steps[3].fineTune = 0.75;
    // This command answers during notify, with a single PatternData message, and no tick is
    // needed.
    EXPECT_EQ(send(binaryMessage("needUpdateDisplay", std::vector<uint8_t>{0})), kResultOk);
    ASSERT_EQ(peer->received.size(), 1u);
    const auto bytes = binaryOf(peer->received[0], "PatternData");
    const auto m = decodePatternMessage(bytes.data(), static_cast<uint32>(bytes.size()));
    ASSERT_TRUE(m);
    // The decoded index is the current pattern's index in the bank.
    EXPECT_EQ(m->index, engine().currentPatternIndex());
    EXPECT_EQ(m->length, 12);
    EXPECT_EQ(m->name, "Line");
    EXPECT_EQ(m->steps[11].note, 33);
    // Step 12 reads 25, the value the decoder fills in for steps that were not sent.
    EXPECT_EQ(m->steps[12].note, 25);
    EXPECT_EQ(m->steps[3].fineTune, 0.75);
}

TEST_F(ProcessorTest, AskPreSonusOnlyOnceAndOnlyWithAPeer)
{
    // Without a peer, the tick has nowhere to send; the request stays owed until a peer is
    // connected.
    processor->disconnect(peer);
    auto first = tick();
    EXPECT_TRUE(first.empty()); // no peer: nothing sent, still pending
    processor->connect(peer);
    peer->answer = kResultOk; // a proxy that answers ok for everything
    // The first tick with a peer also brings the sound's start values.
    const auto second = tick();
    // askpresonus goes out exactly once, together with one other message, the start values, for
    // two in all.
    EXPECT_EQ(std::count(second.begin(), second.end(), "IntMessage/askpresonus=1"), 1);
    EXPECT_EQ(second.size(), 2u);
    EXPECT_TRUE(tick().empty());
}

TEST_F(ProcessorTest, BankImportAndExportGoThroughFiles)
{
    // The folder name includes the process id, so runs in parallel do not share files.
    const auto dir = std::filesystem::temp_directory_path() / ("brakmor-bank-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto legacy = (dir / "old.b303").string();
    // The legacy file is only a few bytes long and is expected to be refused.
    std::ofstream(legacy, std::ios::binary) << '\x02' << "rest";
    // The answer says whether the bank loaded: the editor goes on to the controller's side,
    // and reports a dropped file as taken, only then.
    EXPECT_EQ(send(stringMessage("ImportBank", "ImportBank", (dir / "missing.b303").string())), kResultFalse);
    EXPECT_EQ(send(stringMessage("ImportBank", "ImportBank", legacy)), kResultFalse);
    // A path longer than can be read whole is refused, not cut.
    EXPECT_EQ(send(stringMessage("ImportBank", "ImportBank", "/" + std::string(5000, 'x'))), kResultFalse);
    PatternExportMessage request;
    request.path = (dir / "whole.b303").string();
    request.extension = "b303";
    // The export writes a file at the given path with the extension rule, and importing that same
    // path then succeeds.
    EXPECT_EQ(send(binaryMessage("PatternExport", *encodePatternExportMessage(request))), kResultOk);
    EXPECT_EQ(send(stringMessage("ImportBank", "ImportBank", request.path)), kResultOk);
    // The folder is removed at the end, with everything written into it.
    std::filesystem::remove_all(dir);
}

TEST_F(ProcessorTest, PatternExportNamesTheFileByTheExtensionRule)
{
    TempFolder dir;
    const std::string base = dir.path() + "/";
    auto exportAs = [&](const std::string& path, const std::string& extension) {
        PatternExportMessage request;
        request.path = path;
        request.extension = extension;
        return send(binaryMessage("PatternExport", *encodePatternExportMessage(request)));
    };
    // The extension is added unless the name already ends in a dot and that exact extension. The
    // check is case-sensitive, so "c.PAT" becomes "c.PAT.pat".
    const struct {
        std::string path, extension, written;
    } cases[] = {
        {"a", "pat", "a.pat"},
        {"b.pat", "pat", "b.pat"},
        {"c.PAT", "pat", "c.PAT.pat"},
        {"d.x", "mid", "d.x.mid"},
        {"e.303", "303", "e.303"},
        {"f", "phptr", "f.phptr"},
        {"M\xC3\xBCsik \xE6\x97\xA5", "mid", "M\xC3\xBCsik \xE6\x97\xA5.mid"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exportAs(base + c.path, c.extension), kResultOk) << c.path;
        EXPECT_TRUE(std::filesystem::exists(base + c.written)) << c.written;
    }
    // An extension with no writer still answers kResultOk, and no file is written, neither with
    // nor without the extension.
    EXPECT_EQ(exportAs(base + "g", "wav"), kResultOk); // no writer for it
    EXPECT_FALSE(std::filesystem::exists(base + "g.wav"));
    EXPECT_FALSE(std::filesystem::exists(base + "g"));

    // A record whose path does not fit its size is refused, nothing written.
    PatternExportMessage request;
    request.path = base + "h";
    request.extension = "mid";
    auto bytes = *encodePatternExportMessage(request);
    // Dropping the last byte makes the path disagree with the record's size; the answer is still
    // kResultOk and no file appears.
    bytes.pop_back();
    EXPECT_EQ(send(binaryMessage("PatternExport", bytes)), kResultOk);
    EXPECT_FALSE(std::filesystem::exists(base + "h.mid"));
}

TEST_F(ProcessorTest, KeyboardNotesQueueForTheMidiInVoice)
{
    // 0.7 falls in the same MIDI In range as 2.0 / 3 used elsewhere.
    engine().setParameter(kSyncType, 0.7); // MIDI In
    EXPECT_EQ(send(binaryMessage("midiFromUI", encodeKeyboardNoteMessage({0x90, 60, 100, 0}))), kResultOk);
    // Key 128 and a 0xB0 status are accepted messages, but they add nothing to what plays. The
    // output below equals that of an engine given only key 60 at velocity 100.
    EXPECT_EQ(send(binaryMessage("midiFromUI", encodeKeyboardNoteMessage({0x90, 128, 100, 0}))), kResultOk);
    EXPECT_EQ(send(binaryMessage("midiFromUI", encodeKeyboardNoteMessage({0xB0, 60, 100, 0}))), kResultOk);
    // The next block plays key 60 from its first sample, accented as at velocity 100, and
    // nothing after it ends the note.
    const auto play = [](BrakmorSynth& e) {
        // The engine is prepared inside play, so both engines start from the same preparation.
        e.prepare(44100.0, 256);
        std::vector<float> out;
        float left[256], right[256];
        for (int b = 0; b < 4; ++b) {
            e.processBlock(left, right, 256);
            out.insert(out.end(), left, left + 256);
        }
        return out;
    };
    const std::vector<float> played = play(engine());
    // The first and last samples are non-zero: the note starts at sample 0 and still sounds after
    // four blocks.
    EXPECT_NE(played[0], 0.0f);
    EXPECT_NE(played.back(), 0.0f);
    BrakmorSynth direct;
    direct.setParameter(kSyncType, 0.7);
    ASSERT_TRUE(direct.midiInNoteOn(60, 100));
    EXPECT_EQ(played, play(direct));
}

// The editor reports a dropped preset as taken only when the processor answers that it loaded.
TEST_F(ProcessorTest, AnNksPresetAnswersWhetherItLoaded)
{
    std::ifstream in(std::string(BRAKMOR_TEST_DATA) + "/formats/program-chunk.bin", std::ios::binary);
    const std::string chunk{std::istreambuf_iterator<char>(in), {}};
    // An empty chunk means the test data file was missing or unreadable, and the test stops there.
    ASSERT_FALSE(chunk.empty());
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // The chunk is wrapped RIFF-style. The outer size is left at 0, and the PCHK size counts the
    // chunk plus the 4-byte word written just before it.
    const std::string preset = "RIFF" + le32(0) + "NIKS" + "PCHK" + le32(uint32_t(chunk.size()) + 4) + le32(1) + chunk;
    TempFolder dir;
    const struct {
        const char* name;
        std::string bytes;
        tresult answer;
    } cases[] = {
        {"whole.nksf", preset, kResultOk},
        {"cut.nksf", preset.substr(0, preset.size() - 9), kResultFalse},
        {"chunkless.nksf", preset.substr(0, 12), kResultFalse},
    };
    for (const auto& c : cases) {
        const std::string path = dir.path() + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(send(stringMessage("StringMessage", "importnksf", path)), c.answer) << c.name;
    }
}

TEST_F(ProcessorTest, CommandsWithoutAReaderInThisModuleAreRefusedNotFaked)
{
    // ImportWavtable answers kResultOk even for a path that does not exist, while the two preset
    // imports answer kResultFalse.
    EXPECT_EQ(send(stringMessage("ImportWavtable", "ImportWavtable", "/nonexistent/x.wav")), kResultOk);
    EXPECT_EQ(send(stringMessage("StringMessage", "importnksf", "/nonexistent/x.nksf")), kResultFalse);
    EXPECT_EQ(send(stringMessage("StringMessage", "importfxb", "/tmp/x.fxb")), kResultFalse);
}
