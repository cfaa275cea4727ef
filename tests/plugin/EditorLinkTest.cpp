/*
 * Tests the plug-in editor wired to a real controller through a link object, with a recording
 * component handler standing in for the host and a recording peer standing in for the processor.
 * SetUp builds the controller, handler, peer and link in that order, moves the link into the
 * editor while keeping a raw pointer to it, and points a forwarder at the link so the editor's
 * gestures go back through it. The tests check that edits reach the host as begin/perform/end
 * triples and that host-side changes move controls without echoes. They also check hidden-setting
 * validation, typed command messages, delivery of processor news to an open editor only, bounding
 * of outside numbers, and the view name the controller accepts.
 */
#include <gtest/gtest.h>

#include "BrakmorController.h"
#include "BrakmorEditor.h"
#include "CFrame.h"
#include "Displays.h"
#include "EditorParts.h"
#include "EngineTypes.h"
#include "HeadlessFrame.h"
#include "Knob.h"
#include "MessagePayloads.h"
#include "MessageTestHost.h"
#include "PlatformFactory.h"
#include "Vst3ControllerLink.h"
#include "VSTGUIEditorInterface.h"
#include "WinRegistry.h"
#include "TempFolder.h"
#include "PushButton.h"
#include "IPlugView.h"

#include <climits>
#include <cstdint>

using brakmor::test::EditorParts;

namespace {

using namespace msgtest;

// Handed to the editor's open(); each gesture call goes straight to the link, so `link` must be
// set first, which SetUp does last.
struct GestureForwarder : VSTGUI::VSTGUIEditorInterface {
    ControllerLink* link = nullptr;
    void beginEdit(int32_t index) override { link->beginEdit(index); }
    void endEdit(int32_t index) override { link->endEdit(index); }
};

// The editor over the real controller, a recording host and a recording processor end.
class EditorLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plug-in's view sets the window platform for the process; these run headless.
        VSTGUI::setPlatformFactory(nullptr);
        host = owned(new TestHostApplication);
        controller = owned(new BrakmorController);
        // The controller must be initialized before the handler and peer are attached.
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        handler = owned(new RecordingHandler);
        controller->setComponentHandler(handler);
        peer = owned(new RecordingPeer);
        ASSERT_EQ(controller->connect(peer), kResultOk);
        // The editor takes ownership of the link, so the raw `link` pointer is valid only while
        // `editor` lives.
        auto owned = std::make_unique<Vst3ControllerLink>(controller.get());
        link = owned.get();
        editor = std::make_unique<BrakmorEditor>(std::move(owned));
        forwarder.link = link;
    }
    void TearDown() override
    {
        // The editor, and with it the link it owns, goes before the controller is disconnected and
        // terminated.
        editor.reset();
        controller->disconnect(peer);
        controller->terminate();
    }
    void open()
    {
        // Opening records calls of its own; clearing them afterwards leaves only what the test
        // itself causes.
        ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kDefaultNative, &forwarder));
        handler->calls.clear();
        peer->received.clear();
    }
    // Each recorded handler call becomes "what id", so a begin on parameter 23 reads "begin 23".
    std::vector<std::string> edits() const
    {
        std::vector<std::string> out;
        for (const auto& c : handler->calls)
            out.push_back(c.what + " " + std::to_string(c.id));
        return out;
    }
    // Builds a message as the processor would send it, lets `fill` set its attributes and hands it
    // to the controller's notify.
    void send(const char* id, const std::function<void(IAttributeList*)>& fill)
    {
        IPtr<IMessage> m = owned(static_cast<IMessage*>(new HostMessage));
        m->setMessageID(id);
        fill(m->getAttributes());
        controller->notify(m);
    }

    ScopedRegistry registry;
    IPtr<TestHostApplication> host;
    IPtr<BrakmorController> controller;
    IPtr<RecordingHandler> handler;
    IPtr<RecordingPeer> peer;
    Vst3ControllerLink* link = nullptr;
    GestureForwarder forwarder;
    std::unique_ptr<BrakmorEditor> editor;
};

TEST_F(EditorLinkTest, EveryEditIsOneGestureForTheHost)
{
    open();
    // A plain edit is wrapped in its own gesture; the expected strings show kDistoSelect is
    // parameter 23.
    EXPECT_TRUE(link->setParam(kDistoSelect, 0.5));
    EXPECT_EQ(edits(), (std::vector<std::string>{"begin 23", "perform 23", "end 23"}));
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kDistoSelect), 0.5);

    // A knob drag brings its own gesture: the edit inside is not wrapped again.
    handler->calls.clear();
    auto* window = VSTGUI::HeadlessFrame::of(editor->getFrame());
    const VSTGUI::CRect r = EditorParts(*editor).soundKnob(1)->getViewSize();
    // Centre of the knob's rectangle; the drag moves 20 pixels up from there.
    const VSTGUI::CPoint c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    window->drag(c, VSTGUI::CPoint(c.x, c.y - 20), 1);
    // The drag's single gesture shows the second sound knob edits parameter 3.
    EXPECT_EQ(edits(), (std::vector<std::string>{"begin 3", "perform 3", "end 3"}));

    // Refused by the controller: nothing reaches the host.
    handler->calls.clear();
    // The controller refuses parameter 13, so setParam reports false and the handler records
    // nothing.
    EXPECT_FALSE(link->setParam(13, 0.5));
    EXPECT_TRUE(edits().empty());
    // No component handler: the value is stored all the same.
    controller->setComponentHandler(nullptr);
    // Without a handler setParam reports false, yet the next line shows the controller kept 0.25.
    EXPECT_FALSE(link->setParam(kVolume, 0.25));
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kVolume), 0.25);
}

TEST_F(EditorLinkTest, HostChangesMoveTheirControlsAndSendNothingBack)
{
    // In the host's sync modes the tempo box shows the host's tempo and takes no value.
    controller->setParamNormalized(kSyncType, 1.0 / 3.0);
    open();
    for (int32_t id = 0; id < BrakmorEditor::kNumControls; ++id) {
        VSTGUI::CControl* c = editor->control(id);
        if (!c)
            continue;
        // Both extremes are checked so each control must follow the controller up and down.
        controller->setParamNormalized(ParamID(id), 1.0);
        EXPECT_FLOAT_EQ(c->getValueNormalized(), 1.f) << id;
        controller->setParamNormalized(ParamID(id), 0.0);
        EXPECT_FLOAT_EQ(c->getValueNormalized(), 0.f) << id;
    }
    // The MIDI CC switch makes the controller tell the host its controller map changed; no edit.
    for (const std::string& e : edits())
        EXPECT_EQ(e, "restart 0");
    EXPECT_TRUE(peer->received.empty());

    editor->close();
    EXPECT_EQ(controller->getEditor(), nullptr);
    // After close the controller holds no editor, so this change must reach no control.
    controller->setParamNormalized(kVolume, 0.5); // no listener left behind
}

TEST_F(EditorLinkTest, HiddenSettingsAreCheckedAndRaiseTheOpenEditorsFlags)
{
    struct Case {
        int32_t index;
        double value;
        bool stored;
    };
    // Each case is refused: a value above 1, index 3, a negative index, a value below 0.
    for (const Case& c : {Case{0, 1.5, false}, Case{3, 0.5, false}, Case{-1, 0.5, false}, Case{1, -0.1, false}}) {
        EXPECT_EQ(link->setHiddenParam(c.index, c.value), c.stored) << c.index << " " << c.value;
    }
    // The editor asks its host for each new size it applies.
    int resizes = 0;
    editor->setViewResizeRequest([&](int32_t, int32_t) { ++resizes; });
    // Stored while the editor is still closed.
    EXPECT_TRUE(link->setHiddenParam(1, 1.0));
    EXPECT_TRUE(link->setHiddenParam(0, 0.0));
    EXPECT_EQ(link->getHiddenParam(1), 1.0);
    EXPECT_EQ(link->getHiddenParam(3), 0.0);
    open();
    const VSTGUI::CColor light(227, 227, 227, 255);
    EXPECT_NE(editor->getFrame()->getBackgroundColor(), light) << "opened in the dark skin";
    // Settings stored while closed raise no flags, so this tick requests no resize.
    editor->onRefreshTimer();
    EXPECT_EQ(resizes, 0) << "closed editors raise nothing";

    // Flags are applied on the refresh tick, not when the setting is stored.
    EXPECT_TRUE(link->setHiddenParam(2, 1.0));
    editor->onRefreshTimer();
    EXPECT_TRUE(EditorParts(*editor).alwaysImportBox()->isChecked());
    EXPECT_EQ(resizes, 0);
    EXPECT_TRUE(link->setHiddenParam(0, 0.5));
    editor->onRefreshTimer();
    // Only setting 0 leads to a resize request, one for this change.
    EXPECT_EQ(resizes, 1);
    EXPECT_TRUE(link->setHiddenParam(1, 0.0));
    editor->onRefreshTimer();
    EXPECT_EQ(editor->getFrame()->getBackgroundColor(), light);
}

TEST_F(EditorLinkTest, CommandsReachTheProcessorAsTypedMessages)
{
    open();
    // Four commands in this order; the checks below read them back by index 0 to 3.
    editor->requestDisplayUpdate();
    editor->sendPatternCommand("copy", -1);
    editor->sendFloatCommand("play");
    link->sendStringMessage("ImportPath", "/home/ünï/Bässe.mid");
    ASSERT_EQ(peer->received.size(), 4u);
    const void* data = nullptr;
    uint32 size = 0;
    EXPECT_STREQ(peer->received[0]->getMessageID(), "BinaryMessage");
    EXPECT_EQ(peer->received[0]->getAttributes()->getBinary("needUpdateDisplay", data, size), kResultOk);
    EXPECT_EQ(size, 1u);
    int64 i = 0;
    EXPECT_STREQ(peer->received[1]->getMessageID(), "IntMessage");
    EXPECT_EQ(peer->received[1]->getAttributes()->getInt("copy", i), kResultOk);
    EXPECT_EQ(i, -1);
    double f = 0;
    EXPECT_STREQ(peer->received[2]->getMessageID(), "FloatMessage");
    EXPECT_EQ(peer->received[2]->getAttributes()->getFloat("play", f), kResultOk);
    // A float command sent without a value arrives as 1.0.
    EXPECT_EQ(f, 1.0);
    // getString takes the buffer size in bytes, which sizeof gives.
    TChar text[128] = {};
    EXPECT_STREQ(peer->received[3]->getMessageID(), "StringMessage");
    ASSERT_EQ(peer->received[3]->getAttributes()->getString("ImportPath", text, sizeof text), kResultOk);
    // Non-ASCII UTF-8 must survive the trip through UTF-16 unchanged.
    EXPECT_EQ(StringConvert::toUtf8(reinterpret_cast<const char16_t*>(text)), "/home/ünï/Bässe.mid");

    // An export record goes out whole; a path it cannot carry is refused, not cut.
    peer->received.clear();
    // The peer's answer is what sendPatternExport reports as success.
    peer->answer = kResultOk; // written
    EXPECT_TRUE(editor->sendPatternExport("/tmp/a.mid", "mid"));
    // Seven characters with an embedded NUL: refused, and since only one message arrives, nothing
    // was sent for it.
    EXPECT_FALSE(editor->sendPatternExport(std::string("/tmp/\0a", 7), "mid"));
    ASSERT_EQ(peer->received.size(), 1u);
    ASSERT_EQ(peer->received[0]->getAttributes()->getBinary("PatternExport", data, size), kResultOk);
    const auto record = decodePatternExportMessage(data, size);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path, "/tmp/a.mid");
}

TEST_F(EditorLinkTest, TheControllerPassesTheProcessorsNewsToTheOpenEditorOnly)
{
    PatternMessage pattern;
    pattern.length = 8;
    pattern.name = "Acid line";
    const auto bytes = encodePatternMessage(pattern);
    auto news = [&] {
        send("BinaryMessage",
             [&](IAttributeList* a) { a->setBinary("PatternData", bytes.data(), uint32(bytes.size())); });
        send("IntMessage", [](IAttributeList* a) { a->setInt("DistoChanged", 3); });
        send("IntMessage", [](IAttributeList* a) { a->setInt("RandomFlags", 448); });
        const MidiNoteRecord note{1, 48, 0, 100};
        const auto midi = encodeMidiNotes(&note, 1);
        send("BinaryMessage", [&](IAttributeList* a) { a->setBinary("MidiNote", midi.data(), uint32(midi.size())); });
    };
    // Sent while closed: the flags stay 0, so nothing was stored for later.
    news(); // closed: dropped
    EXPECT_EQ(editor->getRandomFlags(), 0);
    open();
    news();
    EXPECT_EQ(EditorParts(*editor).nameDisplay()->getText(), "Acid line");
    // A pattern of length 8 disables step button 8.
    EXPECT_TRUE(EditorParts(*editor).stepButton(8)->isDisabled());
    // DistoChanged 3 relabels the second distortion parameter "THRSLD".
    EXPECT_EQ(EditorParts(*editor).distoParam2Label()->getText(), "THRSLD");
    EXPECT_EQ(editor->getRandomFlags(), 448);
}

// A host that relays or alters messages may hand the controller any bytes: the editor reads
// only bounded numbers. The playing step counts from 1 (below 1: none); the page follows it.
TEST_F(EditorLinkTest, APatternRecordFromOutsideIsBoundedBeforeTheEditorReadsIt)
{
    open();
    // With 16 steps a page, playing 40 gives page 2 (steps 33 to 48) and light (40 − 1) mod 16 =
    // 7; 17 gives page 1, light 0; 65 and INT_MAX end at page 3, light 15 like 64; INT_MIN and −7
    // show page 0, light 0.
    const struct {
        int32_t playing;
        int page;
        int light;
    } cases[] = {
        {40, 2, 7}, {INT_MIN, 0, 0}, {INT_MAX, 3, 15}, {-7, 0, 0}, {64, 3, 15}, {17, 1, 0}, {65, 3, 15},
    };
    for (const auto& c : cases) {
        PatternMessage pattern;
        pattern.length = 64;
        pattern.playingStep = c.playing;
        const auto bytes = encodePatternMessage(pattern);
        send("BinaryMessage",
             [&](IAttributeList* a) { a->setBinary("PatternData", bytes.data(), uint32(bytes.size())); });
        EXPECT_EQ(EditorParts(*editor).pageDisplay()->getText(),
                  "STEPS " + std::to_string(c.page * 16 + 1) + " - " + std::to_string(c.page * 16 + 16))
            << c.playing;
        EXPECT_TRUE(EditorParts(*editor).pageButton(c.page)->getIsOn()) << c.playing;
        EXPECT_EQ(EditorParts(*editor).ledChaser()->getPosition(), c.light) << c.playing;
    }

    // Random flags that no 32-bit word holds are not taken.
    send("IntMessage", [](IAttributeList* a) { a->setInt("RandomFlags", 7); });
    // Values beyond 32 bits, high or low, are ignored, leaving the earlier 7.
    send("IntMessage", [](IAttributeList* a) { a->setInt("RandomFlags", int64(1) << 40); });
    send("IntMessage", [](IAttributeList* a) { a->setInt("RandomFlags", INT64_MIN); });
    EXPECT_EQ(editor->getRandomFlags(), 7);
}

TEST_F(EditorLinkTest, TheControllerAnswersOnlyTheEditorView)
{
    // Only the exact name "editor" gives a view; case or a suffix makes it fail.
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ViewRect r;
    EXPECT_EQ(view->getSize(&r), kResultOk);
    // The view's size at the default setting is 910 by 610.
    EXPECT_EQ(r.getWidth(), 910);
    EXPECT_EQ(r.getHeight(), 610);
    view->release();
    EXPECT_EQ(controller->createView("Editor"), nullptr);
    EXPECT_EQ(controller->createView("editors"), nullptr);
    // Creating the view installed the window platform; it is reset so later tests run headless.
    VSTGUI::setPlatformFactory(nullptr);
}

} // namespace
