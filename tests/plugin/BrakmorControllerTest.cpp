/*
 * Tests the plugin's edit controller in process, using a recording host, a recording component
 * handler and a registry scoped to each test. The fixture's start builds a host under a chosen
 * name, initializes a fresh controller with it and attaches the handler. TearDown terminates
 * whatever controller is left, so a test that starts several times terminates and resets between
 * rounds. The cases cover parameter infos, string and range conversions, the MIDI controller map,
 * interface queries, the messages the controller accepts from the processor, and the per-user
 * settings read at start.
 */
#include <gtest/gtest.h>

#include "BrakmorController.h"
#include "IPlugView.h"
#include "EngineTypes.h"
#include "MessagePayloads.h"
#include "MessageTestHost.h"
#include "ParameterTable.h"
#include "TempFolder.h"
#include "WinRegistry.h"

#include <cmath>
#include <limits>

using namespace msgtest;

namespace {

// Converts up to 128 UTF-16 units, the size of the String128 buffers that the controller fills.
std::string narrow(const TChar* s)
{
    return StringConvert::toUtf8(s, 128);
}

class ControllerTest : public ::testing::Test {
protected:
    // Replacing the pointers releases the earlier objects without terminating them, so a test that
    // calls start again terminates the old controller first.
    void start(std::u16string hostName = u"Test Host")
    {
        host = owned(new TestHostApplication(std::move(hostName)));
        controller = owned(new BrakmorController);
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        handler = owned(new RecordingHandler);
        controller->setComponentHandler(handler);
    }
    void TearDown() override
    {
        if (controller)
            controller->terminate();
    }

    // Counts only restart calls whose flags are exactly kMidiCCAssignmentChanged; other handler
    // calls and restarts with other flags are ignored.
    int restarts() const
    {
        int n = 0;
        for (const auto& c : handler->calls)
            n += c.what == "restart" && static_cast<int32>(c.value) == kMidiCCAssignmentChanged;
        return n;
    }

    ScopedRegistry registry; // per-user settings of this test only
    IPtr<TestHostApplication> host;
    IPtr<BrakmorController> controller;
    IPtr<RecordingHandler> handler;
};

} // namespace

TEST_F(ControllerTest, ParameterInfosFollowTheTableInPlainAndPreSonusHosts)
{
    for (const std::u16string name : {u"Ardour", u"Studio One / PRESONUS"}) {
        start(name);
        // The second name makes isPreSonusHost true, which changes only the flags of each info,
        // through presonusFlags; all other fields match the table under both names.
        const bool preSonus = name != u"Ardour";
        EXPECT_EQ(controller->isPreSonusHost(), preSonus);
        ASSERT_EQ(controller->getParameterCount(), kNumHostParameters);
        for (int32 i = 0; i < kNumHostParameters; ++i) {
            const ParameterSpec& spec = parameterTable()[static_cast<size_t>(i)];
            ParameterInfo info{};
            ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
            SCOPED_TRACE(spec.title);
            EXPECT_EQ(info.id, spec.id);
            EXPECT_EQ(narrow(info.title), spec.title);
            EXPECT_EQ(narrow(info.shortTitle), "");
            EXPECT_EQ(narrow(info.units), spec.units);
            EXPECT_EQ(info.stepCount, spec.stepCount);
            EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, spec.defaultNormalized);
            EXPECT_EQ(info.unitId, 0);
            EXPECT_EQ(info.flags, preSonus ? presonusFlags(spec.id, spec.flags) : spec.flags);
            EXPECT_DOUBLE_EQ(controller->getParamNormalized(spec.id), initialNormalized(spec));
        }
        ParameterInfo info{};
        // Index 41 and index -1 lie outside the parameter list and are refused.
        EXPECT_EQ(controller->getParameterInfo(41, info), kResultFalse);
        EXPECT_EQ(controller->getParameterInfo(-1, info), kResultFalse);
        EXPECT_EQ(controller->getUnitCount(), 1);
        EXPECT_EQ(narrow(controller->getUnitByIndex(0)->getInfo().name), "Root");
        EXPECT_EQ(controller->getUnitByIndex(0)->getInfo().parentUnitId, kNoParentUnitId);
        // Terminating and dropping the controller here means the next start leaves nothing
        // unterminated, and TearDown then skips the null pointer.
        controller->terminate();
        controller.reset();
    }
}

TEST_F(ControllerTest, ListStringsAndRangeConversions)
{
    start();
    // Each list value is shown at its normalized point and parses back to that point; the points
    // are index / (count - 1), so the third of four sync types sits at 2/3.
    const struct {
        ParamID id;
        double normalized;
        std::string text;
    } strings[] = {
        {kWaveform, 0.0, "Saw"},
        {kWaveform, 1.0, "Square"},
        {kSyncType, 0.0, "HostSync"},
        {kSyncType, 1.0 / 3, "Internal"},
        {kSyncType, 2.0 / 3, "MIDI In"},
        {kSyncType, 1.0, "Arp"},
        {kPatternSync, 0.25, "1 Step"},
        {kPatternSync, 0.5, "1 BEAT"},
        {kPatternSync, 0.75, "1 BAR"},
        {kPatternSync, 1.0, "AUTO"},
        {kDistoSelect, 0.0, "Overdrive"},
        {kDistoSelect, 0.25, "Clip Inferno"},
        {kDistoSelect, 0.5, "Hot Valve"},
        {kDistoSelect, 0.75, "Ultracrunch"},
        {kDistoSelect, 1.0, "Bit Reducer"},
        {kNbStep, 15.0 / 63, "16"},
        {kInternalTempo, 80.0 / 260, "120"},
        {kDelay, 1.0, "On"},
        {kDelay, 0.0, "Off"},
    };
    for (const auto& c : strings) {
        String128 text{};
        ASSERT_EQ(controller->getParamStringByValue(c.id, c.normalized, text), kResultOk);
        EXPECT_EQ(narrow(text), c.text) << c.id << " " << c.normalized;
        ParamValue back = -1.0;
        std::u16string wide = StringConvert::toUtf16(c.text);
        if (c.id == kDelay)
            continue; // "On"/"Off" are shown only
        ASSERT_EQ(controller->getParamValueByString(c.id, wide.data(), back), kResultOk) << c.text;
        EXPECT_NEAR(back, c.normalized, 1e-12) << c.text;
    }

    // Stepped ranges map 0..1 onto min..max: kNbStep at 15/63 is 1 + 15 = 16 of 1..64,
    // kInternalTempo at 80/260 is 40 + 80 = 120 of 40..300, and kCutOff's plain value equals its
    // normalized one.
    const struct {
        ParamID id;
        double normalized, plain;
    } ranges[] = {
        {kNbStep, 0.0, 1},         {kNbStep, 15.0 / 63, 16},          {kNbStep, 1.0, 64},
        {kInternalTempo, 0.0, 40}, {kInternalTempo, 80.0 / 260, 120}, {kInternalTempo, 1.0, 300},
        {kCutOff, 0.3, 0.3},
    };
    for (const auto& c : ranges) {
        EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(c.id, c.normalized), c.plain) << c.id;
        EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(c.id, c.plain), c.normalized) << c.id;
    }
    // Steps are spread evenly: the upper half of 0..1 starts at step 32.
    EXPECT_EQ(controller->normalizedParamToPlain(kNbStep, 0.5), 33);
    EXPECT_EQ(controller->normalizedParamToPlain(kNbStep, 0.4999), 32);
    // Every step value of a range survives the trip there and back.
    for (int plain = 1; plain <= 64; ++plain)
        EXPECT_EQ(controller->normalizedParamToPlain(kNbStep, controller->plainParamToNormalized(kNbStep, plain)),
                  plain);
}

TEST_F(ControllerTest, MidiControllerMapFollowsMidiAssign)
{
    start();
    ParamID id = 999;
    // With kMidiAssign at 0, only pitch bend is mapped, on bus 0 and on any channel; the volume
    // controller is not mapped.
    ASSERT_EQ(controller->getParamNormalized(kMidiAssign), 0.0);
    EXPECT_EQ(controller->getMidiControllerAssignment(0, 0, kCtrlVolume, id), kResultFalse);
    EXPECT_EQ(controller->getMidiControllerAssignment(0, 5, Vst::kPitchBend, id), kResultOk);
    EXPECT_EQ(id, ::kPitchBend);
    EXPECT_EQ(controller->getMidiControllerAssignment(1, 0, Vst::kPitchBend, id), kResultFalse);

    // At 0.01 the full map below applies; the numbers 128 and 129 are the SDK's aftertouch and
    // pitch bend controller numbers.
    controller->setParamNormalized(kMidiAssign, 0.01);
    const struct {
        int16 controller;
        int32 parameter; // -1: not mapped
    } map[] = {
        {7, 0},    {20, 2},  {21, 3},  {22, 4},   {23, 5},   {24, 6},   {25, 7},   {26, 8},   {27, 9},   {28, 1},
        {29, 22},  {30, 24}, {31, 25}, {102, 15}, {103, 19}, {104, 18}, {105, 20}, {106, 21}, {107, 17}, {108, 16},
        {129, 33}, {1, -1},  {19, -1}, {32, -1},  {101, -1}, {109, -1}, {128, -1}, {0, -1},
    };
    for (const auto& m : map) {
        id = 999;
        const tresult r = controller->getMidiControllerAssignment(0, 15, m.controller, id);
        if (m.parameter < 0) {
            EXPECT_EQ(r, kResultFalse) << m.controller;
        } else {
            EXPECT_EQ(r, kResultOk) << m.controller;
            EXPECT_EQ(id, static_cast<ParamID>(m.parameter)) << m.controller;
        }
    }
    // Bus 1 is refused whatever the controller number.
    EXPECT_EQ(controller->getMidiControllerAssignment(1, 0, 21, id), kResultFalse);
}

TEST_F(ControllerTest, MidiAssignAsksForARestartOnEverySet)
{
    start();
    EXPECT_EQ(controller->setParamNormalized(kMidiAssign, 0.5), kResultOk);
    EXPECT_EQ(controller->setParamNormalized(kMidiAssign, 0.5), kResultOk);
    EXPECT_EQ(restarts(), 2);
    EXPECT_EQ(controller->setParamNormalized(kCutOff, 0.5), kResultOk);
    EXPECT_EQ(restarts(), 2);
    // 13 and 42 are ids the controller does not take, so the set is refused; values outside 0..1
    // are clamped, so 7.0 reads back as 1.0.
    EXPECT_EQ(controller->setParamNormalized(13, 0.5), kResultFalse);
    EXPECT_EQ(controller->setParamNormalized(42, 0.5), kResultFalse);
    EXPECT_EQ(controller->setParamNormalized(kCutOff, 7.0), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(kCutOff), 1.0);
}

TEST_F(ControllerTest, InterfacesClassNamesViewAndLifeCycle)
{
    start();
    EXPECT_EQ(controller->initialize(host->unknownCast()), kResultFalse);

    const struct {
        const char* name;
        const char* iid;
        bool answered;
    } faces[] = {
        {"IMidiLearn", IMidiLearn::iid, true},
        {"IMidiMapping", IMidiMapping::iid, true},
        {"IEditController", IEditController::iid, true},
        {"IEditController2", IEditController2::iid, true},
        {"IPluginBase", IPluginBase::iid, true},
        {"IConnectionPoint", IConnectionPoint::iid, true},
        {"FUnknown", FUnknown::iid, true},
        {"IUnitInfo", IUnitInfo::iid, false},
        {"IComponent", IComponentHandler::iid, false},
    };
    for (const auto& f : faces) {
        // obj starts non-null so that a refused query is seen to write nullptr into it; each
        // answered query adds a reference, which is released at once.
        void* obj = reinterpret_cast<void*>(1);
        const tresult r = controller->queryInterface(f.iid, &obj);
        EXPECT_EQ(r == kResultOk, f.answered) << f.name;
        if (r == kResultOk) {
            static_cast<FUnknown*>(obj)->release();
        } else {
            EXPECT_EQ(obj, nullptr) << f.name;
        }
    }
    // The whole base chain, the class it derives from directly too.
    for (const char* name : {"BrakmorController", "EditControllerEx1", "EditController", "ComponentBase", "FObject"})
        EXPECT_TRUE(controller->isTypeOf(name)) << name;
    EXPECT_EQ(FCast<EditControllerEx1>(controller->unknownCast()), controller.get());
    EXPECT_STREQ(controller->isA(), "BrakmorController");

    EXPECT_EQ(controller->onLiveMIDIControllerInput(0, 0, 7), kResultFalse);
    EXPECT_EQ(controller->openHelp(0), kResultFalse);
    EXPECT_EQ(controller->openAboutBox(0), kResultFalse);

    // The factory's instance answers IEditController with its own address; the two releases drop
    // the reference the query added and the one from creation.
    FUnknown* made = BrakmorController::createInstance(nullptr);
    void* face = nullptr;
    ASSERT_EQ(made->queryInterface(IEditController::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<void*>(made));
    static_cast<FUnknown*>(face)->release();
    made->release();
}

TEST_F(ControllerTest, PatternTriggerBecomesAnEditForTheHost)
{
    start();
    // A PatternTrigger value from the processor is stored and passed to the host as one edit,
    // recorded as "perform" with its id and value.
    auto m = floatMessage("DoubleMessage", "PatternTrigger", 5.0 / 31);
    EXPECT_EQ(controller->notify(m), kResultOk);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kPatternTrigger), 5.0 / 31);
    ASSERT_EQ(handler->calls.size(), 1u);
    EXPECT_EQ(handler->calls[0].what, "perform");
    EXPECT_EQ(handler->calls[0].id, kPatternTrigger);
    EXPECT_DOUBLE_EQ(handler->calls[0].value, 5.0 / 31);

    handler->calls.clear();
    // NaN is dropped: there is no host call and the earlier value stays.
    EXPECT_EQ(controller->notify(floatMessage("DoubleMessage", "PatternTrigger", std::nan(""))), kResultOk);
    EXPECT_TRUE(handler->calls.empty());
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kPatternTrigger), 5.0 / 31);
}

// After a time without the processor's news the pattern the sound uses is shown, never
// reported to the host as an edit.
TEST_F(ControllerTest, CurrentPatternSetsPatternTriggerWithoutAnEdit)
{
    start();
    // Values above 1 clamp to 1, negative values clamp to 0, and NaN also gives 0.
    const struct {
        double sent;
        double shown;
    } cases[] = {{7.0 / 31, 7.0 / 31}, {40.0 / 31, 1.0}, {-1.0, 0.0}, {std::nan(""), 0.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(controller->notify(floatMessage("DoubleMessage", "CurrentPattern", c.sent)), kResultOk) << c.sent;
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(kPatternTrigger), c.shown) << c.sent;
    }
    EXPECT_TRUE(handler->calls.empty());
}

TEST_F(ControllerTest, UpdateControllerParamsSetsEveryParameterAndTheSettings)
{
    start();
    ControllerParamsMessage params;
    // The array is filled by index, so parameter id i gets (i % 7) / 7; for example, id 9 gets
    // 2/7.
    for (int i = 0; i < 42; ++i)
        params.parameters[static_cast<size_t>(i)] = (i % 7) / 7.0;
    params.parameters[kCutOff] = std::numeric_limits<double>::quiet_NaN();
    params.hidden = {0.6667, 2.0, 1.0};
    const auto bytes = encodeControllerParamsMessage(params);

    // A record one byte short is refused and changes nothing.
    auto shortMessage = binaryMessage("UpdateControllerParams", bytes.data(), 359);
    EXPECT_EQ(controller->notify(shortMessage), kResultFalse);
    // kVolume still at its start value of 1.0 shows that nothing from the short record was
    // applied.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kVolume), 1.0);

    EXPECT_EQ(controller->notify(binaryMessage("UpdateControllerParams", bytes)), kResultOk);
    for (const auto& spec : parameterTable()) {
        if (spec.id == kCutOff)
            continue;
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(spec.id), (spec.id % 7) / 7.0) << spec.title;
    }
    // NaN skipped: the start value stays.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kCutOff), initialNormalized(*findParameterSpec(kCutOff)));
    EXPECT_DOUBLE_EQ(controller->hiddenParams().values[kViewSize], 0.6667);
    EXPECT_DOUBLE_EQ(controller->hiddenParams().values[kDarkMode], 0.0); // outside 0..1: kept
    EXPECT_DOUBLE_EQ(controller->hiddenParams().values[kAlwaysImportWithParam], 1.0);
}

TEST_F(ControllerTest, EditorMessagesAreAcceptedWithoutAnEditor)
{
    start();
    PatternMessage pattern;
    // A default PatternMessage encodes to a well-formed record and is accepted with no editor
    // open; MidiNote is accepted at both 48 and 15 bytes.
    EXPECT_EQ(controller->notify(binaryMessage("PatternData", encodePatternMessage(pattern))), kResultOk);
    const uint8_t notes[48] = {};
    EXPECT_EQ(controller->notify(binaryMessage("MidiNote", notes, 48)), kResultOk);
    EXPECT_EQ(controller->notify(binaryMessage("MidiNote", notes, 15)), kResultOk);
    // A pattern record that does not add up is not taken.
    EXPECT_EQ(controller->notify(binaryMessage("PatternData", notes, 48)), kResultFalse);
    // These ids are answered with kResultFalse when there is no editor, as is an unknown id; a
    // null message counts as an invalid argument.
    EXPECT_EQ(controller->notify(intMessage("DistoChanged", 3)), kResultFalse);
    EXPECT_EQ(controller->notify(intMessage("RandomFlags", 7)), kResultFalse);
    EXPECT_EQ(controller->notify(makeMessage("Unknown")), kResultFalse);
    EXPECT_EQ(controller->notify(nullptr), kInvalidArgument);
}

TEST_F(ControllerTest, AskPreSonusIsAnsweredOnlyInAPreSonusHost)
{
    for (const std::u16string name : {u"Ardour", u"PreSonus Studio One"}) {
        start(name);
        auto peer = owned(new RecordingPeer);
        ASSERT_EQ(controller->connect(peer), kResultOk);
        // notify returns kResultFalse in both hosts; the only difference is the reply to the
        // connected peer, a FloatMessage with setpresonus 1, which is sent in the second host
        // only.
        EXPECT_EQ(controller->notify(intMessage("askpresonus", 1)), kResultFalse);
        if (name == u"Ardour") {
            EXPECT_TRUE(peer->received.empty());
        } else {
            ASSERT_EQ(peer->received.size(), 1u);
            EXPECT_EQ(idOf(peer->received[0]), "FloatMessage");
            double v = 0;
            EXPECT_TRUE(hasFloat(peer->received[0], "setpresonus", v));
            EXPECT_EQ(v, 1.0);
        }
        controller->disconnect(peer);
        controller->terminate();
        controller.reset();
    }
}

TEST_F(ControllerTest, TextMessagesGoToReceiveText)
{
    start();
    auto m = stringMessage("TextMessage", "Text", "hello");
    // The text is printed to stderr with a class-name prefix and a trailing newline.
    testing::internal::CaptureStderr();
    EXPECT_EQ(controller->notify(m), kResultOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[BrakmorController] received: hello\n");
}

namespace {

class ControllerSettingsTest : public ControllerTest {
protected:
    // Writes the double's raw 8 bytes as REG_BINARY under the plugin's settings key, inside the
    // registry that ScopedRegistry gives this test.
    void store(const char* name, double v)
    {
        win::HKEY key = nullptr;
        ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\settings", 0, nullptr, 0,
                                       win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  win::ERROR_SUCCESS);
        win::RegSetValueExA(key, name, 0, win::REG_BINARY, reinterpret_cast<const win::BYTE*>(&v), sizeof(v));
        win::RegCloseKey(key);
    }
    double setting(HiddenParamId id) const { return controller->hiddenParams().values[id]; }
};

} // namespace

TEST_F(ControllerSettingsTest, HiddenSettingsComeFromTheRegistryOnlyWhenActive)
{
    start();
    EXPECT_EQ(setting(kViewSize), 0.0); // no key at all
    controller->terminate();

    store("active", 0.0);
    store("size", 0.6667);
    start();
    // Stored values are ignored while "active" is 0.
    EXPECT_EQ(setting(kViewSize), 0.0);
    controller->terminate();

    store("active", 1.0);
    store("darkmode", 1.0);
    store("alwaysimportwithparam", 0.25);
    start();
    EXPECT_EQ(setting(kViewSize), 0.6667);
    EXPECT_EQ(setting(kDarkMode), 1.0);
    EXPECT_EQ(setting(kAlwaysImportWithParam), 0.25);
    controller->terminate();

    store("size", 2.0);
    store("darkmode", std::nan(""));
    start();
    // size 2.0 lies outside 0..1 and darkmode is NaN, so both fall back to 0, while the valid 0.25
    // is still read.
    EXPECT_EQ(setting(kViewSize), 0.0);
    EXPECT_EQ(setting(kDarkMode), 0.0);
    EXPECT_EQ(setting(kAlwaysImportWithParam), 0.25);
}
