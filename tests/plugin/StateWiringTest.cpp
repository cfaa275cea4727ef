// The state calls of the processor and the controller, as a host makes them.
#include "Brakmor.h"
#include "BrakmorController.h"
#include "MessagePayloads.h"
#include "MessageTestHost.h"
#include "ModuleRunLoop.h"
#include "ProgramChunk.h"
#include "StateTestSupport.h"
#include "TempFolder.h"

using namespace msgtest;

namespace {

// The processor and controller are initialised separately against the same host and are not
// connected. Tests feed each side the same bytes and compare what each one holds.
class StateCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = owned(new TestHostApplication);
        processor = owned(new Brakmor);
        ASSERT_EQ(processor->initialize(host->unknownCast()), kResultOk);
        controller = owned(new BrakmorController);
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    }
    void TearDown() override
    {
        // The controller is terminated first and the processor second. Both are released before
        // the shared run-loop singleton is reset, so no state carries into the next test.
        controller->terminate();
        processor->terminate();
        controller.reset();
        processor.reset();
        ModuleRunLoop::instance().reset();
    }
    BrakmorSynth& engine() { return processor->getEngine(); }

    // The state is written to a memory stream. EXPECT, not ASSERT, lets the test go on with
    // whatever bytes were written.
    Bytes processorState()
    {
        MemoryStream stream;
        EXPECT_EQ(processor->getState(&stream), kResultOk);
        return bytesOf(stream);
    }

    ScopedRegistry registry;
    IPtr<TestHostApplication> host;
    IPtr<Brakmor> processor;
    IPtr<BrakmorController> controller;
};

// Builds a legacy VST 2 chunk by hand. A big-endian header with 160 zero bytes comes first, then a
// little-endian body holding fifteen float values, i/20 for i = 0 to 14, that is 0, 0.05, up to
// 0.7. The body ends in pattern data carrying the text "vst", which the test below expects as
// pattern 6's name.
Bytes vstStateWithFifteenValues()
{
    ByteBuilder b;
    b.big = true;
    b.text("VstW").i32(12).i32(1).i32(0).zeros(4).zeros(160);
    b.big = false;
    b.u8(2).u8(0).u8(15);
    for (int i = 0; i < 15; ++i)
        b.f32(float(i) / 20.0f);
    b.u8(1).u8(6).u8(2).u8(40).u8(1).u8(1).u8(41).u8(0).u8(0).u8(3).text("vst").zeros(124);
    return b.b;
}

} // namespace

TEST_F(StateCalls, ProcessorRoundTripAndControllerReadTheSameBytes)
{
    changeEngine(engine());
    const Bytes saved = processorState();
    // The snapshot comes from the engine that wrote the bytes, so it is the reference for values
    // the fresh engine keeps in another form.
    const EngineSnapshot expected = snapshot(engine());

    IPtr<Brakmor> fresh = owned(new Brakmor);
    ASSERT_EQ(fresh->setState(streamOf(saved, 3)), kResultOk);
    EXPECT_EQ(fresh->getEngine().patterns().getPattern(40)->length, 41);
    ASSERT_EQ(controller->setComponentState(streamOf(saved)), kResultOk);
    // Each listed id must read the same on the controller as on the engine loaded from the same
    // bytes, within 1e-6.
    for (uint32_t id : {0u, 3u, 9u, 14u, 16u, 23u, 26u, 28u, 34u, 35u, 41u})
        EXPECT_NEAR(controller->getParamNormalized(id), fresh->getEngine().getParameter(id), 1e-6) << id;
    // kNbStep is compared with the source snapshot rather than with the fresh engine's
    // getParameter.
    EXPECT_NEAR(controller->getParamNormalized(kNbStep), expected.params[kNbStep], 1e-6);
    fresh.reset();
}

TEST_F(StateCalls, RefusedStatesChangeNeitherSide)
{
    // One byte is dropped from a valid state, and below another state gets an unsupported version
    // byte. Both must be refused by both sides.
    Bytes bad = processorState();
    bad.resize(bad.size() - 1);
    // This is set before the refused loads, so a controller that changed values before refusing
    // would lose the 0.9.
    controller->setParamNormalized(kCutOff, 0.9);
    changeEngine(engine());
    const EngineSnapshot changed = snapshot(engine());
    Bytes saved = processorState();
    saved[0] = 4; // version 4
    for (const Bytes& data : {bad, saved}) {
        EXPECT_EQ(processor->setState(streamOf(data)), kResultFalse);
        EXPECT_EQ(controller->setComponentState(streamOf(data)), kResultFalse);
    }
    // The engine still equals the changed snapshot, so a refused load left nothing half-applied.
    EXPECT_TRUE(snapshot(engine()) == changed);
    EXPECT_EQ(controller->getParamNormalized(kCutOff), 0.9);
    EXPECT_EQ(processor->setState(nullptr), kResultFalse);
    EXPECT_EQ(controller->setComponentState(nullptr), kResultFalse);
}

TEST_F(StateCalls, AFailedSaveIsReported)
{
    // These streams fail part way through. Both sides report kResultFalse instead of kResultOk,
    // and a null stream is refused as well.
    FailingStream stream(1000);
    EXPECT_EQ(processor->getState(&stream), kResultFalse);
    EXPECT_EQ(processor->getState(nullptr), kResultFalse);
    FailingStream small(12);
    EXPECT_EQ(controller->getState(&small), kResultFalse);
    EXPECT_EQ(controller->getState(nullptr), kResultFalse);
}

TEST_F(StateCalls, VstStateGivesTheSameIdsAndLegacyOnBothSides)
{
    const Bytes data = vstStateWithFifteenValues();
    ASSERT_EQ(processor->setState(streamOf(data)), kResultOk);
    ASSERT_EQ(controller->setComponentState(streamOf(data)), kResultOk);
    EXPECT_EQ(engine().getParameter(kLegacy), 1.0f);
    EXPECT_EQ(controller->getParamNormalized(kLegacy), 1.0);
    for (uint32_t id = 0; id < 13; ++id) {
        if (id == kNbStep || id == kWaveform)
            continue; // the engine keeps a length or a switch, the controller the value
        EXPECT_NEAR(controller->getParamNormalized(id), engine().getParameter(id), 1e-6) << id;
    }
    // Loading a legacy state leaves no randomize pending.
    EXPECT_FALSE(engine().randomizePending());
    EXPECT_EQ(engine().patterns().getPattern(6)->name, "vst");
}

// The controller state is an int64 count, which must be 3, followed by three doubles. A value
// outside 0 to 1 is skipped, keeping the old value, rather than refusing the whole state. For
// example, loading (0.5, 1.5, 1.0) over a dark mode of 0.25 gives (0.5, 0.25, 1.0). Writing the
// state then produces count 3 followed by exactly those three values.
TEST_F(StateCalls, ControllerStateKeepsOnlyValuesWithinRange)
{
    HiddenParams& hidden = controller->hiddenParams();
    hidden.values[kDarkMode] = 0.25;
    ByteBuilder b;
    b.i64(3).f64(0.5).f64(1.5).f64(1.0);
    ASSERT_EQ(controller->setState(streamOf(b.b)), kResultOk);
    EXPECT_EQ(hidden.values[kViewSize], 0.5);
    EXPECT_EQ(hidden.values[kDarkMode], 0.25);
    EXPECT_EQ(hidden.values[kAlwaysImportWithParam], 1.0);

    MemoryStream out;
    ASSERT_EQ(controller->getState(&out), kResultOk);
    ByteBuilder expected;
    expected.i64(3).f64(0.5).f64(0.25).f64(1.0);
    EXPECT_EQ(bytesOf(out), expected.b);

    ByteBuilder wrong;
    wrong.i64(2).f64(0.0).f64(0.0).f64(0.0);
    // A count of 2 and a state one byte short are refused. The values loaded earlier are still in
    // place afterwards.
    EXPECT_EQ(controller->setState(streamOf(wrong.b)), kResultFalse);
    EXPECT_EQ(controller->setState(streamOf(Bytes(expected.b.begin(), expected.b.end() - 1))), kResultFalse);
    EXPECT_EQ(hidden.values[kViewSize], 0.5);
    EXPECT_EQ(controller->setState(nullptr), kResultFalse);
}

TEST_F(StateCalls, ProgramChunkReachesTheControllerAsOneMessage)
{
    auto peer = owned(new RecordingPeer);
    // The recording peer stands in for the controller and records every message the processor
    // sends.
    ASSERT_EQ(processor->connect(peer), kResultOk);
    BrakmorSynth source;
    source.setParameter(kCutOff, 0.375);
    // The chunk carries the engine state plus three hidden values, so hidden[1] in the decoded
    // message is 1.0.
    const Bytes chunk = writeProgramChunk(source.savedState(), {0.5, 1.0, 0.0});
    processor->setChunkData(chunk.data(), int32(chunk.size()));
    ASSERT_EQ(peer->received.size(), 1u);
    const void* data = nullptr;
    uint32 size = 0;
    ASSERT_EQ(peer->received[0]->getAttributes()->getBinary("UpdateControllerParams", data, size), kResultOk);
    const auto values = decodeControllerParamsMessage(data, size);
    ASSERT_TRUE(values);
    EXPECT_FLOAT_EQ(float(values->parameters[kCutOff]), 0.375f);
    EXPECT_EQ(values->hidden[1], 1.0);
    // The chunk both reaches the controller and changes the processor's own engine.
    EXPECT_FLOAT_EQ(engine().getParameter(kCutOff), 0.375f);

    Bytes bad = chunk;
    // A chunk with a changed third byte and a null chunk each send no message, so the count stays
    // at one.
    bad[2] = 43;
    processor->setChunkData(bad.data(), int32(bad.size()));
    processor->setChunkData(nullptr, 0);
    EXPECT_EQ(peer->received.size(), 1u);
    processor->disconnect(peer);
}

TEST_F(StateCalls, BankExportAndImportThroughTheProcessor)
{
    TempFolder folder;
    changeEngine(engine());
    const std::string path = folder.path() + "/bank.b303";
    ASSERT_TRUE(processor->exportBankFile(path));
    IPtr<Brakmor> other = owned(new Brakmor);
    ASSERT_TRUE(other->importBankFile(path));
    // A bank exported and imported into another processor must match a processor loaded from
    // getState's bytes.
    EXPECT_TRUE(snapshot(other->getEngine()) == [&] {
        IPtr<Brakmor> viaState = owned(new Brakmor);
        viaState->setState(streamOf(processorState()));
        return snapshot(viaState->getEngine());
    }());
    // A missing file fails the import, and a missing directory fails the export.
    EXPECT_FALSE(other->importBankFile(folder.path() + "/none.b303"));
    EXPECT_FALSE(processor->exportBankFile(folder.path() + "/no/dir/bank.b303"));

    ByteBuilder legacy;
    legacy.u8(1).u8(0).u8(1).u8(5).u8(1).u8(12).u8(0).u8(0).u8(2).text("ok").zeros(125);
    auto stream = streamOf(legacy.b);
    // The hand-built legacy chunk puts the name "ok" into pattern 5.
    EXPECT_EQ(processor->loadLegacyChunk(stream), kResultOk);
    EXPECT_EQ(engine().patterns().getPattern(5)->name, "ok");
    EXPECT_EQ(processor->loadLegacyChunk(nullptr), kResultFalse);
}

// A host's stream may move only a few bytes per call: the states go through whole, both ways.
TEST_F(StateCalls, StreamsThatMoveAFewBytesPerCallCarryWholeStates)
{
    changeEngine(engine());
    HiddenParams& hidden = controller->hiddenParams();
    hidden.values[kViewSize] = 0.25;
    hidden.values[kDarkMode] = 1.0;
    hidden.values[kAlwaysImportWithParam] = 0.5;
    const Bytes saved = processorState();
    MemoryStream plainControllerState;
    ASSERT_EQ(controller->getState(&plainControllerState), kResultOk);
    const Bytes controllerSaved = bytesOf(plainControllerState);
    // The test controller loads the processor state here, and its parameters become the reference
    // each fresh controller in the loop must match.
    ASSERT_EQ(controller->setComponentState(streamOf(saved)), kResultOk);
    // The first trip rounds fine values to single precision: a plain stream's load is the measure.
    IPtr<Brakmor> plain = owned(new Brakmor);
    ASSERT_EQ(plain->setState(streamOf(saved)), kResultOk);
    MemoryStream plainReloaded;
    ASSERT_EQ(plain->getState(&plainReloaded), kResultOk);
    // Bytes written after one load through a plain stream are the reference for loads through
    // trickling streams, because the first trip rounds some values.
    const Bytes reloaded = bytesOf(plainReloaded);
    const Bytes vstState = vstStateWithFifteenValues();
    IPtr<Brakmor> plainVst = owned(new Brakmor);
    ASSERT_EQ(plainVst->setState(streamOf(vstState)), kResultOk);
    const EngineSnapshot fromVstState = snapshot(plainVst->getEngine());

    for (int32 perCall : {1, 3, 7, 64, 0}) {
        SCOPED_TRACE(perCall);
        TrickleStream out(perCall);
        EXPECT_EQ(processor->getState(&out), kResultOk);
        EXPECT_EQ(bytesOf(out), saved);

        IPtr<Brakmor> fresh = owned(new Brakmor);
        TrickleStream in(perCall, saved);
        ASSERT_EQ(fresh->setState(&in), kResultOk);
        MemoryStream again;
        ASSERT_EQ(fresh->getState(&again), kResultOk);
        EXPECT_EQ(bytesOf(again), reloaded);

        IPtr<Brakmor> legacy = owned(new Brakmor);
        TrickleStream legacyIn(perCall, vstState);
        ASSERT_EQ(legacy->setState(&legacyIn), kResultOk);
        EXPECT_TRUE(snapshot(legacy->getEngine()) == fromVstState);

        IPtr<BrakmorController> other = owned(new BrakmorController);
        ASSERT_EQ(other->initialize(host->unknownCast()), kResultOk);
        TrickleStream component(perCall, saved);
        ASSERT_EQ(other->setComponentState(&component), kResultOk);
        for (uint32_t id = 0; id < kNumParams; ++id)
            EXPECT_EQ(other->getParamNormalized(id), controller->getParamNormalized(id)) << id;
        TrickleStream controllerIn(perCall, controllerSaved);
        ASSERT_EQ(other->setState(&controllerIn), kResultOk);
        TrickleStream controllerOut(perCall);
        EXPECT_EQ(other->getState(&controllerOut), kResultOk);
        EXPECT_EQ(bytesOf(controllerOut), controllerSaved);
        // Each loop's controller is initialised with the host, so it is terminated before its IPtr
        // is released.
        other->terminate();
    }
}

// A stream that stops moving bytes while reporting success ends the call instead of hanging it.
TEST_F(StateCalls, AStreamThatStallsFailsTheCall)
{
    // This state is taken before changeEngine, so any load that succeeded would revert the engine.
    // The final snapshot check shows every stalled load left it alone.
    const Bytes saved = processorState();
    changeEngine(engine());
    const EngineSnapshot changed = snapshot(engine());
    for (int64 stallAfter : {int64(0), int64(5), int64(200)}) {
        SCOPED_TRACE(stallAfter);
        TrickleStream in(3, saved);
        in.stallAfter = stallAfter;
        EXPECT_EQ(processor->setState(&in), kResultFalse);
        TrickleStream out(3);
        out.stallAfter = stallAfter;
        EXPECT_EQ(processor->getState(&out), kResultFalse);
        TrickleStream controllerOut(1);
        controllerOut.stallAfter = stallAfter;
        // The controller state is 32 bytes, an int64 and three doubles. At one byte per call, a
        // stall after 0 or 5 bytes fails the call, while a stall after 200 bytes comes after the
        // whole state has been written.
        EXPECT_EQ(controller->getState(&controllerOut), stallAfter < 32 ? kResultFalse : kResultOk);
    }
    EXPECT_TRUE(snapshot(engine()) == changed);
}
