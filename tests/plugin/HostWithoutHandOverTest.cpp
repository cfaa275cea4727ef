// A host that never hands the processor's state to the controller and passes no output
// parameter changes: the controller and the editor still show what the sound uses, and the
// host's tempo and play state.
#include "EngineFiles.h"
#include "EditorParts.h"
#include "MemoryStream.h"
#include "ParameterTable.h"
#include "PluginInstance.h"
#include "ProcessorTestHost.h"
#include "PushButton.h"
#include "ScopedEnv.h"
#include "SpinBox.h"
#include "TempFolder.h"
#include "UserPatternFolder.h"
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace msgtest;
using namespace proctest;

using brakmor::test::EditorParts;

namespace {

class WithoutHandOver : public ::testing::Test {
protected:
    // Each test gets a fresh instance; one test calls TearDown and start itself to begin again
    // with a new instance.
    void SetUp() override { start(); }
    void start()
    {
        host = owned(new TestHostApplication(u"Qtractor"));
        instance = std::make_unique<Instance>(host);
        // 512-sample blocks at 44.1 kHz, realtime, 32-bit samples.
        ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
        ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(instance->processor->setActive(1), kResultOk);
    }
    void TearDown() override
    {
        // TearDown may run twice when a test calls it itself; reset leaves instance null, so the
        // second call does nothing.
        if (!instance)
            return;
        instance->processor->setActive(0);
        instance.reset();
    }
    // One block as such a host passes it: transport, but no output parameter changes.
    void play(double tempo, bool playing, bool outputChanges = false)
    {
        Block block(64);
        // Unless outputChanges is set, the output change list is cleared; the tests expect
        // transport to reach the controller through the timer only in that case.
        if (!outputChanges)
            block.data.outputParameterChanges = nullptr;
        // Tempo is always marked valid; kPlaying is added only when playing is true.
        block.context.state = ProcessContext::kTempoValid;
        if (playing)
            block.context.state |= ProcessContext::kPlaying;
        block.context.tempo = tempo;
        instance->processor->process(block.data);
        // The processor's timer and then the editor's refresh run after each block, in that order,
        // so a value the timer sends is on screen by the end of the same call.
        instance->processor->onTimer(nullptr);
        instance->editor->onRefreshTimer();
    }
    double controllerValue(ParamID id) { return instance->controller->getParamNormalized(id); }

    ScopedRegistry registry;
    TempFolder data;
    // dataHome is declared after data, so the folder exists when its path is read.
    ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
    IPtr<TestHostApplication> host;
    std::unique_ptr<Instance> instance;
};

TEST_F(WithoutHandOver, TheControllerAndTheEditorStartAtTheValuesTheSoundUses)
{
    BrakmorSynth& engine = instance->engine();
    for (const ParameterSpec& spec : parameterTable()) {
        // Pitch bend is compared at 0.5, the centre, not the engine's value; every other parameter
        // at the engine's own value.
        const double sound = spec.id == ::kPitchBend ? 0.5 : double(engine.getParameter(spec.id));
        EXPECT_NEAR(controllerValue(spec.id), sound, 1e-7) << spec.title;
        // Parameters with no control on screen are skipped, and so is kRecordPattern.
        if (VSTGUI::CControl* c = instance->control(int32_t(spec.id)); c && spec.id != kRecordPattern) {
            EXPECT_NEAR(c->getValueNormalized(), sound, 1e-6) << spec.title << " on screen";
        }
    }
    EXPECT_NEAR(heardBendFactor(engine), 1.0, 1e-4) << "the wheel at rest is its centre";
    // The host's reset value is still the table's.
    Parameter* resonance = instance->controller->getParameterObject(kResonance);
    ASSERT_NE(resonance, nullptr);
    // EXPECT_EQ demands an exact match between the offered reset default and the table's default.
    EXPECT_EQ(resonance->getInfo().defaultNormalizedValue, findParameterSpec(kResonance)->defaultNormalized);
}

// The user's default pattern brings its own sound: the processor tells the controller once.
TEST_F(WithoutHandOver, TheDefaultPatternsSoundReachesTheControllerOnce)
{
    // The instance from SetUp is dropped first, so the next one starts only after the pattern file
    // exists.
    TearDown();
    {
        // A separate engine with three parameters moved is saved at the user default pattern path,
        // whose folder is created first.
        BrakmorSynth synth;
        synth.setParameter(kResonance, 0.4);
        synth.setParameter(kCutOff, 0.7);
        synth.setParameter(kDistoSelect, 0.5);
        const std::string path = userDefaultPatternPath();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        SavedState state = synth.savedState();
        ASSERT_TRUE(savePatternFile(state, path));
    }
    // The new instance starts from the default pattern; one processor timer and one editor refresh
    // carry its sound to the controller and the screen.
    start();
    instance->processor->onTimer(nullptr);
    instance->editor->onRefreshTimer();
    const BrakmorSynth& engine = instance->engine();
    ASSERT_FLOAT_EQ(engine.getParameter(kResonance), 0.4f);
    for (const ParameterSpec& spec : parameterTable()) {
        const double sound = spec.id == ::kPitchBend ? 0.5 : double(engine.getParameter(spec.id));
        EXPECT_NEAR(controllerValue(spec.id), sound, 1e-7) << spec.title;
    }
    EXPECT_NEAR(instance->control(kCutOff)->getValueNormalized(), 0.7, 1e-6);

    // Told once: a later change of the host's is not undone.
    instance->controller->setParamNormalized(kResonance, 0.9);
    // After the host has set 0.9, another timer round must not push the pattern's 0.4 back.
    instance->processor->onTimer(nullptr);
    EXPECT_DOUBLE_EQ(controllerValue(kResonance), 0.9);
}

TEST_F(WithoutHandOver, AStateTheHostHandsOverOutweighsTheStartValues)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    // The state is taken before the engine changes, so it holds resonance's start value.
    ASSERT_EQ(instance->processor->getState(stream), kResultOk);
    instance->engine().setParameter(kResonance, 0.25); // the sound moved on since
    // Rewinds so setComponentState reads from the first byte.
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(instance->controller->setComponentState(stream), kResultOk);
    instance->processor->onTimer(nullptr);
    // The controller keeps the handed-over start value, not the engine's later 0.25, even after a
    // timer round.
    EXPECT_NEAR(controllerValue(kResonance), BrakmorSynth::startValue(kResonance), 1e-7);
}

TEST_F(WithoutHandOver, TheHostsTempoAndPlayStateReachTheEditorThroughTheTimer)
{
    // The transport checks below need the sync type at 0, which the failure message calls
    // HostSync.
    ASSERT_EQ(instance->engine().getParameter(kSyncType), 0.0f) << "HostSync";
    play(133.0, true);
    // Tempo reaches the controller normalised by 2000: 133 becomes 0.0665.
    EXPECT_DOUBLE_EQ(controllerValue(kHostTempo), 133.0 / 2000.0);
    EXPECT_EQ(controllerValue(kHostPlaying), 1.0);
    EXPECT_EQ(EditorParts(*instance->editor).tempoBox()->getNumber(), 133);
    EXPECT_TRUE(EditorParts(*instance->editor).playButton()->getIsOn());

    play(90.0, false);
    EXPECT_DOUBLE_EQ(controllerValue(kHostTempo), 90.0 / 2000.0);
    EXPECT_EQ(controllerValue(kHostPlaying), 0.0);
    EXPECT_EQ(EditorParts(*instance->editor).tempoBox()->getNumber(), 90);
    EXPECT_FALSE(EditorParts(*instance->editor).playButton()->getIsOn());

    // A host that takes output changes carries them itself: the timer leaves them to it.
    play(150.0, true, true);
    // With output changes passed, the timer sends nothing, so the controller keeps the last
    // values: 90 and stopped.
    EXPECT_DOUBLE_EQ(controllerValue(kHostTempo), 90.0 / 2000.0);
    EXPECT_EQ(controllerValue(kHostPlaying), 0.0);
}

TEST_F(WithoutHandOver, TheTimerSendsTheTransportOnlyWhenItChanged)
{
    play(133.0, true);
    // The proxy goes between processor and controller after the first play, so it sees only later
    // messages, and it still forwards each one to the controller.
    auto proxy = owned(new ProxyConnection(instance->controller));
    instance->processor->disconnect(instance->controller);
    ASSERT_EQ(instance->processor->connect(proxy), kResultOk);
    auto transportMessages = [&] {
        int n = 0;
        // Only messages whose ID is DoubleMessage are counted as transport messages.
        for (const auto& m : proxy->forwarded)
            n += std::string(m->getMessageID()) == "DoubleMessage";
        return n;
    };
    play(133.0, true);
    EXPECT_EQ(transportMessages(), 0) << "nothing new to tell";
    play(134.0, true);
    // A tempo change alone makes exactly one message.
    ASSERT_EQ(transportMessages(), 1);
    EXPECT_DOUBLE_EQ(controllerValue(kHostTempo), 134.0 / 2000.0);
    // One value a message, as a host that relays messages expects of every other one.
    double value = 0.0;
    IAttributeList* attributes = proxy->forwarded.back()->getAttributes();
    // The last message carries HostTempo and neither play state.
    EXPECT_EQ(attributes->getFloat("HostTempo", value), kResultOk);
    EXPECT_NE(attributes->getFloat("HostPlaying", value), kResultOk);
    EXPECT_NE(attributes->getFloat("InternalPlaying", value), kResultOk);
    play(134.0, false);
    EXPECT_EQ(transportMessages(), 2) << "only the play state changed";
    EXPECT_EQ(controllerValue(kHostPlaying), 0.0);
    // The direct connection is restored for TearDown.
    instance->processor->disconnect(proxy);
    ASSERT_EQ(instance->processor->connect(instance->controller), kResultOk);
}

} // namespace
