// Processor and controller connected as a host connects them: directly, or through proxies.
#include <gtest/gtest.h>

#include "Brakmor.h"
#include "BrakmorController.h"
#include "BrakmorEditor.h"
#include "EditorParts.h"
#include "EngineTypes.h"
#include "HeadlessFrame.h"
#include "MessagePayloads.h"
#include "MessageTestHost.h"
#include "PlatformFactory.h"
#include "PushButton.h"
#include "StepBoxes.h"
#include "TempFolder.h"
#include "VSTGUIEditorInterface.h"
#include "Vst3ControllerLink.h"

using namespace msgtest;

using brakmor::test::EditorParts;

namespace {

class ConnectedTest : public ::testing::TestWithParam<bool> {
protected:
    void connect(std::u16string hostName = u"Test Host")
    {
        host = owned(new TestHostApplication(std::move(hostName)));
        processor = owned(new Brakmor);
        controller = owned(new BrakmorController);
        ASSERT_EQ(processor->initialize(host->unknownCast()), kResultOk);
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        handler = owned(new RecordingHandler);
        controller->setComponentHandler(handler);
        if (GetParam()) {
            toController = owned(new ProxyConnection(controller));
            toProcessor = owned(new ProxyConnection(processor));
            ASSERT_EQ(processor->connect(toController), kResultOk);
            ASSERT_EQ(controller->connect(toProcessor), kResultOk);
        } else {
            ASSERT_EQ(processor->connect(controller), kResultOk);
            ASSERT_EQ(controller->connect(processor), kResultOk);
        }
    }
    void TearDown() override
    {
        if (!processor)
            return;
        processor->disconnect(processor->getPeer());
        controller->disconnect(controller->getPeer());
        controller->terminate();
        processor->terminate();
    }
    // The controller's peer: the processor itself or the proxy in front of it.
    IConnectionPoint* processorSide() { return controller->getPeer(); }
    BrakmorSynth& engine() { return processor->getEngine(); }

    ScopedRegistry registry; // per-user settings of this test only
    IPtr<TestHostApplication> host;
    IPtr<Brakmor> processor;
    IPtr<BrakmorController> controller;
    IPtr<RecordingHandler> handler;
    IPtr<ProxyConnection> toController;
    IPtr<ProxyConnection> toProcessor;
};

} // namespace

TEST_P(ConnectedTest, StepEditFromTheControllerSideReachesTheEngineAndComesBack)
{
    connect();
    processor->onTimer(nullptr); // consume the start-up flags
    engine().editPattern()->clear();

    // What the editor sends through the controller's connection.
    IPtr<IMessage> m = owned(controller->allocateMessage());
    m->setMessageID("BinaryMessage");
    const auto bytes = encodeStepEditMessage({2, 37});
    m->getAttributes()->setBinary("SetNote", bytes.data(), static_cast<uint32>(bytes.size()));
    EXPECT_EQ(controller->sendMessage(m), kResultOk);
    EXPECT_EQ(engine().editPattern()->steps[2].note, 37);

    if (GetParam())
        toController->forwarded.clear();
    processor->onTimer(nullptr);
    if (GetParam()) {
        ASSERT_EQ(toController->forwarded.size(), 1u);
        const auto data = binaryOf(toController->forwarded[0], "PatternData");
        const auto pattern = decodePatternMessage(data.data(), static_cast<uint32>(data.size()));
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->steps[2].note, 37);
    }
}

TEST_P(ConnectedTest, EveryTriggerRoundTripSelectsItsPattern)
{
    connect();
    engine().setParameter(kSyncType, 0.0); // HostSync, stopped: the pattern is selected at once
    for (int k = 0; k < 32; ++k) {
        handler->calls.clear();
        engine().noteOn(k, 100, 0); // a host note below the playable keys asks for a pattern
        processor->onTimer(nullptr);
        ASSERT_EQ(handler->calls.size(), 1u) << k;
        EXPECT_EQ(handler->calls[0].what, "perform");
        EXPECT_EQ(handler->calls[0].id, kPatternTrigger);
        // The host hands the edit to the processor as a parameter change.
        engine().setParameter(kPatternTrigger, handler->calls[0].value);
        EXPECT_EQ(engine().currentPatternIndex(), k) << k;
    }
}

// The whole way round: a step made a rest in the editor, another pattern shown, the first
// again; the rest shows the note it remembers and switching it on gives it that note.
TEST_P(ConnectedTest, ARestStepKeepsItsOwnNoteThroughTheEditor)
{
    connect();
    engine().patterns().getPattern(0)->steps[13].writeNote(12); // B- -2
    engine().patterns().getPattern(1)->steps[13].writeNote(20); // G- -1
    VSTGUI::setPlatformFactory(nullptr);                        // headless
    VSTGUI::VSTGUIEditorInterface gestures;
    BrakmorEditor editor(std::make_unique<Vst3ControllerLink>(controller.get()));
    ASSERT_TRUE(editor.open(nullptr, VSTGUI::PlatformType::kDefaultNative, &gestures));
    auto* window = VSTGUI::HeadlessFrame::of(editor.getFrame());
    ASSERT_NE(window, nullptr);
    auto stepButton = [&] {
        const VSTGUI::CRect& r = EditorParts(editor).stepButton(13)->getViewSize();
        return VSTGUI::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    auto shown = [&] {
        return std::pair{EditorParts(editor).noteBox(13)->getNote(), EditorParts(editor).octaveBox(13)->getOctave()};
    };
    auto select = [&](int k) {
        engine().setParameter(kPatternTrigger, float(k) / 31.0f); // as the host passes the edit on
        processor->onTimer(nullptr);
    };
    processor->onTimer(nullptr);
    ASSERT_EQ(shown(), std::pair(11, 0));

    window->click(stepButton());
    ASSERT_EQ(engine().editPattern()->steps[13].note, 0);
    select(1);
    EXPECT_EQ(shown(), std::pair(19, 1));
    select(0);
    EXPECT_EQ(shown(), std::pair(11, 0));
    EXPECT_TRUE(EditorParts(editor).noteBox(13)->isDimmed());
    window->click(stepButton());
    EXPECT_EQ(engine().editPattern()->steps[13].note, 12);
    editor.close();
}

TEST_P(ConnectedTest, PreSonusFlagIsSetOnlyInAPreSonusHost)
{
    for (const std::u16string name : {u"Ardour", u"presonus Studio One"}) {
        connect(name);
        if (GetParam())
            toController->alwaysOk = true; // a proxy that answers ok must not make it ask again
        for (int i = 0; i < 3; ++i)
            processor->onTimer(nullptr);
        EXPECT_EQ(engine().presonusHost(), name != u"Ardour");
        if (GetParam()) {
            int asked = 0;
            for (auto& m : toController->forwarded) {
                int64 v = 0;
                asked += hasInt(m, "askpresonus", v);
            }
            EXPECT_EQ(asked, 1);
        }
        TearDown();
        processor.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Connections, ConnectedTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "ThroughProxies" : "Direct"; });
