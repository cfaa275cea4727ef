// The standalone program's plug-in object driven through its effect record.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "BrakmorParamTable.h"
#include "EngineFiles.h"
#include "MessagePayloads.h"
#include "StandaloneRig.h"
#include "Vst2MidiList.h"
#include "WinRegistry.h"
#include "EngineProbe.h"
#include "EngineRig.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>
#include <chrono>

namespace {

// The largest absolute sample in [from, to), clipped to the vector's size. An empty range gives 0.
float peak(const std::vector<float>& v, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from; i < to && i < v.size(); ++i)
        m = std::max(m, std::fabs(v[i]));
    return m;
}

TEST(StandaloneObject, IdentityAndAnswers)
{
    StandaloneRig rig;
    AEffect* fx = rig.host.effect;
    EXPECT_EQ(fx->magic, kEffectMagic);
    // The id packs the four characters, first one highest.
    EXPECT_EQ(fx->uniqueID, ('b' << 24) | ('k' << 16) | ('m' << 8) | '3');
    EXPECT_EQ(fx->flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    EXPECT_EQ(fx->numInputs, 0);
    EXPECT_EQ(fx->numOutputs, 2);
    EXPECT_EQ(fx->numParams, 42);
    EXPECT_EQ(rig.host.text(effGetEffectName), "Brakmor");
    EXPECT_EQ(rig.host.text(effGetVendorString), "Veldrinax");
    EXPECT_EQ(rig.host.text(effGetProductString), "Brakmor VST");
    EXPECT_EQ(rig.host.dispatch(effGetVendorVersion), 1301);
    EXPECT_EQ(rig.host.dispatch(effGetPlugCategory), kPlugCategSynth);
    struct {
        const char* what;
        intptr_t answer;
    } const canDo[] = {{"sendVstMidiEvent", 1},
                       {"receiveVstEvents", 1},
                       {"NKSCallbacks", 1},
                       {"offline", -1},
                       {"receiveVstTimeInfo", -1}};
    // The five strings are answered with 1 for yes and −1 for no.
    for (const auto& c : canDo)
        EXPECT_EQ(rig.host.dispatch(effCanDo, 0, 0, const_cast<char*>(c.what)), c.answer) << c.what;

    // Names, units, texts and automation come from the table, slot by slot.
    ParamTable table;
    buildParamTable(table);
    for (int32_t id = 0; id < kNumParamSlots; ++id) {
        const ParamDescriptor& d = *table[size_t(id)];
        EXPECT_EQ(rig.host.text(effGetParamName, id), d.name) << id;
        EXPECT_EQ(rig.host.text(effGetParamLabel, id), d.unit) << id;
        EXPECT_EQ(rig.host.text(effGetParamDisplay, id), d.getDisplayText(fx->getParameter(fx, id))) << id;
        EXPECT_EQ(rig.host.dispatch(effCanBeAutomated, id), d.automatable ? 1 : 0) << id;
    }
    // Slot 42 is past the last parameter. Its name is an error text, its label and display are
    // empty, and it cannot be automated.
    EXPECT_EQ(rig.host.text(effGetParamName, 42), "Err out of range");
    EXPECT_EQ(rig.host.text(effGetParamName, 13), "Default");
    EXPECT_EQ(rig.host.text(effGetParamName, 26), "Syn Type");
    EXPECT_EQ(rig.host.text(effGetParamLabel, 42), "");
    EXPECT_EQ(rig.host.text(effGetParamDisplay, 42), "");
    EXPECT_EQ(rig.host.text(effGetParamLabel, 27), "BPM");
    EXPECT_EQ(rig.host.dispatch(effCanBeAutomated, 40), 0);
    EXPECT_EQ(rig.host.dispatch(effCanBeAutomated, 0), 1);
    EXPECT_EQ(rig.host.dispatch(effCanBeAutomated, 42), 0);

    VstPinProperties pin{};
    // There are two outputs: index 1 answers with a stereo, active pin, and index 2 answers 0.
    EXPECT_EQ(rig.host.dispatch(effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "brkm out 2");
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    EXPECT_EQ(rig.host.dispatch(effGetOutputProperties, 2, 0, &pin), 0);

    // The program's name is cut to 24 bytes, never inside a character.
    const std::string ascii = "A bass line that is long";
    // The 24-byte limit traced: ascii is exactly 24 bytes. 23 bytes plus é would need 25, so the é
    // is dropped. 22 bytes plus é is 24, so it stays.
    const struct {
        std::string name, shown;
    } names[] = {
        {ascii, ascii},
        {ascii + " and longer still", ascii},
        {"", ""},
        {ascii.substr(0, 23) + "\xC3\xA9 slide", ascii.substr(0, 23)},                     // é across the cut
        {ascii.substr(0, 22) + "\xC3\xA9", ascii.substr(0, 22) + "\xC3\xA9"},              // é ends at the cut
        {ascii.substr(0, 22) + "\xE2\x82\xAC bass", ascii.substr(0, 22)},                  // € across the cut
        {ascii.substr(0, 21) + "\xE2\x82\xAC bass", ascii.substr(0, 21) + "\xE2\x82\xAC"}, // € ends at the cut
        {ascii.substr(0, 21) + "\xF0\x9F\x8E\xB8", ascii.substr(0, 21)},                   // a 4-byte character
        {ascii.substr(0, 20) + "\xF0\x9F\x8E\xB8!", ascii.substr(0, 20) + "\xF0\x9F\x8E\xB8"},
    };
    for (const auto& n : names) {
        rig.engine().patterns().getPattern(0)->setName(n.name);
        EXPECT_EQ(rig.host.text(effGetProgramName), n.shown) << n.name;
        char indexed[256] = {};
        EXPECT_EQ(rig.host.dispatch(effGetProgramNameIndexed, 0, 0, indexed), 1);
        EXPECT_EQ(std::string(indexed), n.shown);
    }
    char text[256] = {};
    EXPECT_EQ(rig.host.dispatch(effGetProgramNameIndexed, 0, 0, text), 1);
    // Only program 0 has a name to give.
    EXPECT_EQ(rig.host.dispatch(effGetProgramNameIndexed, 1, 0, text), 0);

    // Out-of-range values are ignored.
    fx->setParameter(fx, 3, 0.25f);
    // 1.5 and NaN leave the earlier 0.25 in place.
    fx->setParameter(fx, 3, 1.5f);
    fx->setParameter(fx, 3, std::nanf(""));
    EXPECT_EQ(fx->getParameter(fx, 3), 0.25f);
}

TEST(StandaloneObject, PlaysNotesAtTheirOffsetsAndReleasesOnVelocityZero)
{
    StandaloneRig rig;
    rig.host.start(44100.0f, 512);
    // Starting the host makes the object ask for MIDI once.
    EXPECT_EQ(rig.host.midiWanted, 1);
    AEffect* fx = rig.host.effect;
    fx->setParameter(fx, kSyncType, 2.0f / 3.0f); // MIDI In
    rig.host.process(512);
    // A note-on on channel 11 at offset 300 must be silent before that sample and sound after it.
    rig.host.sendEvents({{300, 0x9A, 45, 110}}); // any channel
    rig.host.process(512);
    EXPECT_EQ(std::count(rig.host.left.begin(), rig.host.left.end(), 1234.0f), 0);
    EXPECT_LT(peak(rig.host.left, 0, 300), 1e-4f);
    EXPECT_GT(peak(rig.host.left, 300, 512), 1e-3f);
    // A velocity-0 note-on on another channel still releases the note. Forty blocks later the
    // output is below 0.001.
    rig.host.sendEvents({{0, 0x93, 45, 0}});
    for (int i = 0; i < 40; ++i)
        rig.host.process(512);
    EXPECT_LT(peak(rig.host.left, 0, 512), 1e-3f);
}

TEST(StandaloneObject, MidiControllersFollowTheMapAndReachTheEditorOnlyOnItsThread)
{
    StandaloneRig rig;
    rig.host.start();
    AEffect* fx = rig.host.effect;
    // The audio thread is another thread than the editor's.
    auto audio = [&](std::vector<Vst2TestHost::Midi> events) {
        std::thread t([&] {
            rig.host.sendEvents(events);
            rig.host.process(256);
        });
        t.join();
    };
    fx->setParameter(fx, kVolume, 0.5f);
    // With the map off, controller 7 changes nothing and nothing is automated.
    audio({{0, 0xB0, 7, 127}});
    EXPECT_EQ(fx->getParameter(fx, kVolume), 0.5f) << "the map is off";
    EXPECT_TRUE(rig.host.automated.empty());

    fx->setParameter(fx, kMidiAssign, 1.0f);
    rig.object->refreshEditorFromEngine();
    rig.editor.parameters.clear();
    // With the map on: 7 at 127 sets volume to 1, 21 at 0 sets cutoff to 0, 108 at 127 sets delay
    // sync to 1. Controller 50 maps to nothing, so three automations result.
    audio({{0, 0xB0, 7, 127}, {0, 0xB0, 21, 0}, {0, 0xB0, 108, 127}, {0, 0xB0, 50, 127}});
    EXPECT_EQ(fx->getParameter(fx, kVolume), 1.0f);
    EXPECT_EQ(fx->getParameter(fx, kCutOff), 0.0f);
    EXPECT_EQ(fx->getParameter(fx, kDelaySync), 1.0f);
    ASSERT_EQ(rig.host.automated.size(), 3u);
    EXPECT_EQ(rig.host.automated[0], std::make_pair(int32_t(kVolume), 1.0f));
    EXPECT_TRUE(rig.editor.parameters.empty()) << "nothing reaches the editor from the audio thread";

    // The refresh runs on the test thread and delivers the three parameters in the order they
    // came.
    rig.object->refreshEditorFromEngine();
    std::vector<int32_t> shown;
    for (const auto& call : rig.editor.parameters) {
        EXPECT_EQ(call.thread, std::this_thread::get_id());
        shown.push_back(call.index);
        if (call.index == kVolume) {
            EXPECT_EQ(call.value, 1.0f);
        }
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{kVolume, kCutOff, kDelaySync}));

    // Every row of the map, each controller with a value of its own; the numbers around the
    // rows and between the two groups select nothing.
    const std::vector<std::pair<uint8_t, int32_t>> map = {
        {7, kVolume},      {20, kTuning},         {21, kCutOff},      {22, kResonance},      {23, kEnvMod},
        {24, kDecay},      {25, kAccent},         {26, kGate},        {27, kGroove},         {28, kWaveform},
        {29, kDisto},      {30, kDistoParam1},    {31, kDistoParam2}, {102, kDelay},         {103, kDelayVolume},
        {104, kDelayTime}, {105, kDelayFeedback}, {106, kDelayTune},  {107, kDelayPingPong}, {108, kDelaySync},
    };
    rig.host.automated.clear();
    std::vector<Vst2TestHost::Midi> events;
    std::vector<std::pair<int32_t, float>> expected;
    for (size_t k = 0; k < map.size(); ++k) {
        // The values run from 10 (k = 0) to 105 (k = 19), all distinct and below 128. Each is
        // expected back as value / 127.
        const uint8_t value = uint8_t(10 + 5 * k);
        events.push_back({0, 0xB0, map[k].first, value});
        expected.emplace_back(map[k].second, float(value) / 127.0f);
    }
    for (int unmapped : {0, 1, 6, 8, 19, 32, 64, 101, 109, 127})
        events.push_back({0, 0xB0, uint8_t(unmapped), 127});
    audio(events);
    // The unmapped controllers add nothing; the automation matches the mapped rows in order.
    EXPECT_EQ(rig.host.automated, expected);
    // The engine keeps its switches on or off.
    auto isSwitch = [](int32_t id) { return id == kWaveform || id == kDisto || id == kDelay || id == kDelayPingPong; };
    for (const auto& [id, value] : expected)
        EXPECT_EQ(fx->getParameter(fx, id), isSwitch(id) ? (value >= 0.5f ? 1.0f : 0.0f) : value) << "parameter " << id;
}

// While the engine runs, the steps value comes from the current pattern as the audio thread
// left it: a change from the window shows once applied, and so does a length the editor
// changed through a pattern.
TEST(StandaloneObject, StepsWhileActiveFollowTheCurrentPatternAfterEachBlock)
{
    StandaloneRig rig;
    rig.host.start();
    AEffect* fx = rig.host.effect;
    // The default 16 steps show as (16 − 1) / 63.
    EXPECT_EQ(fx->getParameter(fx, kNbStep), 15.0f / 63.0f);
    fx->setParameter(fx, kNbStep, 11.0f / 63.0f);
    EXPECT_EQ(fx->getParameter(fx, kNbStep), 11.0f / 63.0f) << "shown until applied";
    rig.host.process(256);
    rig.object->refreshEditorFromEngine();
    EXPECT_EQ(fx->getParameter(fx, kNbStep), 11.0f / 63.0f);

    PatternMessage m;
    m.index = rig.engine().currentPatternIndex();
    m.length = 20;
    const auto bytes = encodePatternMessage(m);
    // Importing the current pattern with length 20 changes the steps value to 19/63 after the next
    // block and refresh.
    rig.object->handleEditorMessage(Brakmor::kByteCommand, "PatternImport", 0.0f, int64_t(bytes.size()), bytes.data());
    rig.host.process(256);
    rig.object->refreshEditorFromEngine();
    EXPECT_EQ(fx->getParameter(fx, kNbStep), 19.0f / 63.0f);
}

// A program whose sound device never started still resumes its object: the window's edits
// are then applied by its own idle once no block has come for a while.
TEST(StandaloneObject, EditsReachTheEngineWhenNoBlockEverComes)
{
    StandaloneRig rig;
    rig.host.start();
    const auto note = encodeStepEditMessage({3, 48});
    rig.object->handleEditorMessage(Brakmor::kByteCommand, "SetStep", 0.0f, int64_t(note.size()), note.data());
    // The loop polls the idle every 2 ms for up to 2 seconds, until the edit appears without any
    // block.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (rig.engine().editPattern()->steps[3].note != 48 && std::chrono::steady_clock::now() < deadline) {
        rig.object->refreshEditorFromEngine();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(rig.engine().editPattern()->steps[3].note, 48);
}

TEST(StandaloneObject, PitchBendReachesTheEngine)
{
    StandaloneRig rig;
    rig.host.start();
    // A pitch-bend MSB of 96, above the center of 64, raises the heard factor past 1.1. Sending 64
    // brings it back to 1.
    rig.host.sendEvents({{0, 0xE0, 0, 96}});
    rig.host.process(64);
    EXPECT_GT(heardBendFactor(rig.engine()), 1.1);
    rig.host.sendEvents({{0, 0xE0, 0, 64}});
    rig.host.process(64);
    EXPECT_NEAR(heardBendFactor(rig.engine()), 1.0, 1e-4);
}

TEST(StandaloneObject, MidiOutIsTransposedAndClamped)
{
    StandaloneRig rig;
    rig.host.start();
    AEffect* fx = rig.host.effect;
    struct {
        float transpose;
        int note;
        int sent;
    } const cases[] = {{1.0f, 120, 127}, {0.0f, 10, 0}, {0.5f, 60, 60}, {0.75f, 60, 72}};
    for (const auto& c : cases) {
        fx->setParameter(fx, kMidiOutTranspose, c.transpose);
        // One block applies the transpose before the note is queued.
        rig.host.process(64);
        rig.host.received.clear();
        // The note is sent at offset 17, and the host receives it at the same offset.
        probe(rig.engine()).midiOut.noteOn(c.note, 100, 17);
        rig.host.process(64);
        ASSERT_FALSE(rig.host.received.empty()) << c.transpose;
        const Vst2TestHost::Midi& on = rig.host.received[0];
        EXPECT_EQ(on.status, 0x90);
        EXPECT_EQ(on.data1, c.sent) << c.transpose;
        EXPECT_EQ(on.data2, 100);
        EXPECT_EQ(on.offset, 17);
        // Clearing the queue keeps one case's note out of the next case.
        probe(rig.engine()).midiOut.clear();
    }
}

TEST(StandaloneObject, TheAudioPathAllocatesNothing)
{
    StandaloneRig rig;
    rig.host.start(44100.0f, 256);
    rig.host.setTransport(true, 125.0);
    AEffect* fx = rig.host.effect;
    // Mapping on means the controller 21 event below goes through the map and host automation
    // inside the measured region.
    fx->setParameter(fx, kMidiAssign, 1.0f);
    for (int i = 0; i < 50; ++i)
        rig.host.process(256);
    // Reserving the host's recording vectors keeps the test host's own bookkeeping from allocating
    // in the measured region.
    rig.host.received.reserve(100000);
    rig.host.automated.reserve(100000);
    // The event list is built before the loop, outside the measured region.
    Vst2MidiList notes(3);
    notes.set(0, 0x90, 50, 90);
    notes.set(1, 0xB0, 21, 64);
    notes.set(2, 0xE0, 0, 70);
    std::vector<float> left(256), right(256);
    float* outs[2] = {left.data(), right.data()};
    for (int block = 0; block < 100; ++block) {
        EXPECT_NO_ALLOCATION({
            // A host's automation sets parameters on the audio thread, before the block.
            fx->setParameter(fx, kDelayFeedback, float(block) / 100.0f);
            fx->dispatcher(fx, effProcessEvents, 0, 0, notes.vstEvents(), 0.0f);
            fx->processReplacing(fx, nullptr, outs, 256);
        });
    }
    EXPECT_FALSE(rig.host.received.empty());
    // The last block set the value to 99/100.
    EXPECT_EQ(rig.engine().getParameter(kDelayFeedback), 0.99f);
}

TEST(StandaloneObject, HostTimeOrItsFallBacks)
{
    StandaloneRig rig;
    rig.host.start(44100.0f, 256);
    rig.host.setTransport(true, 140.0);
    rig.host.process(256);
    EXPECT_DOUBLE_EQ(rig.engine().hostTransport().tempo, 140.0);
    EXPECT_TRUE(rig.engine().hostTransport().playing);

    // No tempo, no sample rate: 120 BPM at 44.1 kHz.
    rig.host.time.flags = kVstTransportPlaying;
    rig.host.time.sampleRate = 0.0;
    rig.host.process(256);
    EXPECT_DOUBLE_EQ(rig.engine().hostTransport().tempo, 120.0);
    EXPECT_DOUBLE_EQ(rig.engine().hostTransport().samplesPerBeat, 22050.0);
    EXPECT_FALSE(rig.engine().hostTransport().tempoValid);

    // Without an answer the transport stays as it was.
    rig.host.setTransport(true, 90.0);
    rig.host.process(256);
    // When the time query gives no answer, the tempo of 90 from the block before stays.
    rig.host.timeValid = false;
    rig.host.process(256);
    EXPECT_DOUBLE_EQ(rig.engine().hostTransport().tempo, 90.0);
}

// Whatever the host's time holds, nothing overflows (the sanitizer build stops at the first
// that does) and the output stays finite, also in blocks longer than announced.
TEST(StandaloneObject, NoHostPositionOverflowsAnything)
{
    constexpr double kTop = 9223372036854775808.0; // 2^63
    // Each case starts a fresh rig and puts the same extreme value into every position field, with
    // the loop start negated.
    for (double position : {kTop - 1024.0, kTop, -kTop, 1e300, -1e300, double(NAN), double(INFINITY)}) {
        StandaloneRig rig;
        rig.host.start(44100.0f, 64);
        rig.host.setTransport(true, 120.0);
        rig.host.time.samplePos = position;
        rig.host.time.ppqPos = position;
        rig.host.time.barStartPos = position;
        rig.host.time.cycleStartPos = -position;
        rig.host.time.cycleEndPos = position;
        rig.host.time.flags |= kVstTransportCycleActive;
        for (int b = 0; b < 4; ++b) {
            rig.host.time.samplePos = position; // the host does not move on
            // Blocks of 4096 samples run against an announced size of 64. Every sample must be
            // finite and below 4 in magnitude.
            rig.host.process(4096);
            for (const auto* channel : {&rig.host.left, &rig.host.right})
                for (float v : *channel)
                    ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 4.0f) << position;
        }
    }
}

TEST(StandaloneObject, SilentUntilResumedAndLongBlocksArePlayedInParts)
{
    StandaloneRig rig;
    // Before start, a block of 128 samples is silent.
    rig.host.process(128);
    EXPECT_EQ(peak(rig.host.left, 0, 128), 0.0f);
    rig.host.start(44100.0f, 64);
    rig.host.setTransport(true, 120.0);
    rig.host.process(1000); // longer than announced
    EXPECT_EQ(std::count(rig.host.left.begin(), rig.host.left.end(), 1234.0f), 0);
    EXPECT_EQ(std::count(rig.host.right.begin(), rig.host.right.end(), 1234.0f), 0);
}

TEST(StandaloneObject, CommandLinePatternReplacesPatternZero)
{
    TempFolder folder;
    StandaloneRig writer(false);
    Pattern* p = writer.engine().editPattern();
    ASSERT_NE(p, nullptr);
    p->setName("default");
    p->setLength(12);
    p->steps[2].writeNote(31);
    writer.object->setParameter(kCutOff, 0.8f);
    const std::string path = folder.path() + "/Acid line.303";
    // The writer's state, cutoff included, is saved as a pattern file named "Acid line".
    SavedState state = writer.engine().savedState();
    savePatternFile(state, path);

    StandaloneRig rig(false);
    EXPECT_TRUE(rig.object->openCommandLinePattern(path));
    const Pattern* loaded = rig.engine().patterns().getPattern(0);
    // The pattern's name comes from the file name, not from the "default" stored in the state.
    EXPECT_EQ(loaded->name, "Acid line");
    EXPECT_EQ(loaded->length, 12);
    EXPECT_EQ(loaded->steps[2].note, 31);
    EXPECT_FLOAT_EQ(rig.object->getParameter(kCutOff), 0.8f);

    const auto before = rig.chunk();
    // The program says so at start.
    EXPECT_FALSE(rig.object->openCommandLinePattern(folder.path() + "/missing.303"));
    EXPECT_EQ(rig.chunk(), before);
}

TEST(StandaloneObject, HiddenSettingsRefuseValuesOutsideTheirRange)
{
    StandaloneRig rig;
    EXPECT_TRUE(rig.object->setHiddenParam(kDarkMode, 1.0));
    EXPECT_FALSE(rig.object->setHiddenParam(kDarkMode, 1.5));
    // Index 3 is refused, and an unset index such as 7 reads 0.0. The editor sees only the one
    // accepted value.
    EXPECT_FALSE(rig.object->setHiddenParam(3, 0.5));
    EXPECT_EQ(rig.object->getHiddenParam(kDarkMode), 1.0);
    EXPECT_EQ(rig.object->getHiddenParam(7), 0.0);
    EXPECT_EQ(rig.editor.hidden, (std::vector<std::pair<int32_t, double>>{{kDarkMode, 1.0}}));
}

TEST(StandaloneObject, ConstructionReadsUserSettingsAndHostQuirks)
{
    // Returns a setup step that writes four 8-byte binary values under the current user's settings
    // key and sets the host's vendor and product strings.
    auto settings = [](double active) {
        return [active](Vst2TestHost& host) {
            win::HKEY key = nullptr;
            ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\settings", 0, nullptr,
                                           0, win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      win::ERROR_SUCCESS);
            const std::pair<const char*, double> values[] = {{"active", active},
                                                             {"size", 0.25},
                                                             {"darkmode", 1.0},
                                                             {"alwaysimportwithparam", 7.0}};
            // Each value is stored as the raw 8 bytes of a double.
            for (const auto& [name, v] : values)
                win::RegSetValueExA(key, name, 0, win::REG_BINARY, reinterpret_cast<const win::BYTE*>(&v), 8);
            win::RegCloseKey(key);
            host.vendor = "PreSonus";
            host.product = "TunaFish";
        };
    };
    StandaloneRig rig(true, settings(1.0));
    EXPECT_EQ(rig.object->getHiddenParam(kViewSize), 0.25);
    EXPECT_EQ(rig.object->getHiddenParam(kDarkMode), 1.0);
    // A stored 7.0 is out of range, so the setting stays at 0.
    EXPECT_EQ(rig.object->getHiddenParam(kAlwaysImportWithParam), 0.0) << "7 is no setting";
    // The host strings turn on both of the engine's host flags, while a plain rig leaves them off.
    EXPECT_TRUE(rig.engine().presonusHost());
    EXPECT_TRUE(rig.engine().noBypassDetect());

    StandaloneRig inactive(true, settings(0.0));
    // With "active" at 0, the stored view size is not applied.
    EXPECT_EQ(inactive.object->getHiddenParam(kViewSize), 0.0);
    StandaloneRig plain;
    EXPECT_FALSE(plain.engine().presonusHost());
    EXPECT_FALSE(plain.engine().noBypassDetect());
}

TEST(StandaloneObject, InstanceTableCountsObjects)
{
    const int32_t created = Brakmor::instancesCreated();
    const int32_t alive = Brakmor::instancesAlive();
    {
        StandaloneRig rig;
        // A new object's index is the number created before it, and the alive count rises by one
        // while it exists.
        EXPECT_EQ(rig.object->getInstanceIndex(), created);
        EXPECT_EQ(Brakmor::instancesAlive(), alive + 1);
        // The table slot is only checked when the index fits the slot count.
        if (created < Brakmor::kInstanceSlots) {
            EXPECT_EQ(Brakmor::instanceAt(created), rig.object);
        }
    }
    EXPECT_EQ(Brakmor::instancesAlive(), alive);
    // Destroying the object empties its slot and lowers the alive count again.
    EXPECT_EQ(Brakmor::instanceAt(created), nullptr);
}

} // namespace
