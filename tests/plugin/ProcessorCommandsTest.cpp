// While active, the processor's engine belongs to the audio thread: the user-interface
// calls become commands applied at the next block. Made between blocks, they must sound
// exactly as when they changed the engine at once.
#include "AllocationCounter.h"
#include "Brakmor.h"
#include "EngineTypes.h"
#include "MemoryStream.h"
#include "MessagePayloads.h"
#include "MessageTestHost.h"
#include "ProcessorStateStream.h"
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace msgtest;

namespace {

// One change asked two ways: as the editor asks it of an active processor, and made on the
// engine at once, as before the engine belonged to the audio thread.
struct Call {
    // Reaches the engine only through the processor's messages and state calls, so an active
    // processor applies it at its next block.
    std::function<void(Brakmor&)> queued;
    // Changes the engine directly, even though the processor is active.
    std::function<void(BrakmorSynth&)> direct;
};

// Collects only channel 0. The sample counter is passed by reference, so successive calls continue
// the timeline: 22050 samples per beat is 120 BPM at 44.1 kHz.
std::vector<float> renderBlocks(Brakmor& p, int blocks, int64_t& sample)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b, sample += 256) {
        proctest::Block block(256);
        block.context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid |
                              ProcessContext::kProjectTimeMusicValid;
        block.context.projectTimeSamples = sample;
        block.context.projectTimeMusic = double(sample) / 22050.0;
        p.process(block.data);
        out.insert(out.end(), block.samples[0].begin(), block.samples[0].end());
    }
    return out;
}

// Uses a fresh processor on each run. With 10 calls it renders 20 warm-up blocks plus 20 after
// each call: 11 * 20 * 256 = 56320 samples. Both runs must match sample for sample.
std::vector<float> play(const std::vector<Call>& calls, bool queued)
{
    IPtr<Brakmor> p = owned(new Brakmor);
    p->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 256, 44100.0};
    p->setupProcessing(setup);
    p->setActive(1);
    int64_t sample = 0;
    std::vector<float> out = renderBlocks(*p, 20, sample);
    for (const Call& call : calls) {
        if (queued)
            call.queued(*p);
        else
            call.direct(p->getEngine());
        const auto more = renderBlocks(*p, 20, sample);
        out.insert(out.end(), more.begin(), more.end());
    }
    // Deactivates before terminate, the same order as a host.
    p->setActive(0);
    p->terminate();
    return out;
}

TEST(ProcessorCommands, ChangesBetweenBlocksSoundAsIfMadeAtOnce)
{
    // Filled by the save call and read back by the later setState call, so those two must keep
    // their order in the list.
    std::vector<uint8_t> saved;
    PatternMessage imported;
    imported.index = -1;
    imported.length = 8;
    for (int i = 0; i < 8; ++i)
        imported.steps[i].note = 13 + 2 * i;
    // Takes a writer that reports success and keeps a copy of the bytes it wrote into a memory
    // stream.
    auto save = [&saved](auto&& write) {
        IPtr<MemoryStream> s = owned(new MemoryStream);
        ASSERT_TRUE(write(s.get()));
        saved.assign(s->getData(), s->getData() + s->getSize());
    };
    const std::vector<Call> calls = {
        {[](Brakmor& p) {
             p.notify(binaryMessage("SetNote", encodeStepEditMessage({2, 40})));
         },
         [](BrakmorSynth& e) { e.editPattern()->steps[2].writeNote(40); }},
        {[](Brakmor& p) {
             p.notify(binaryMessage("SetAccent", encodeStepEditMessage({3, 1})));
         },
         [](BrakmorSynth& e) { e.editPattern()->steps[3].accent = true; }},
        {[](Brakmor& p) {
             p.notify(binaryMessage("SetPan", encodeStepValueMessage({0, 1, 0.1f})));
         },
         [](BrakmorSynth& e) { e.editPattern()->steps[1].pan = 0.1f; }},
        {[](Brakmor& p) { p.notify(intMessage("transposeup", 1)); },
         [](BrakmorSynth& e) { e.editPattern()->transposeUp(); }},
        {[](Brakmor& p) { p.notify(intMessage("shiftleft", 1)); }, [](BrakmorSynth& e) { e.shiftPatternLeft(); }},
        {[&](Brakmor& p) { save([&p](IBStream* s) { return p.getState(s) == kResultOk; }); },
         [&](BrakmorSynth& e) { save([&e](IBStream* s) { return saveComponentState(e.savedState(), s); }); }},
        {[&](Brakmor& p) { p.notify(binaryMessage("PatternImport", encodePatternMessage(imported))); },
         [&](BrakmorSynth& e) { e.installPatternData(imported); }},
        {[](Brakmor& p) { p.notify(floatMessage("FloatMessage", "ClearSlide", 1.0)); },
         [](BrakmorSynth& e) { e.editPattern()->clearSlides(); }},
        {[&](Brakmor& p) {
             // Restores the bytes saved by the earlier call, which captured the pattern as the
             // preceding edits left it.
             IPtr<MemoryStream> s = owned(new MemoryStream(saved.data(), TSize(saved.size())));
             ASSERT_EQ(p.setState(s), kResultOk);
         },
         [&](BrakmorSynth& e) {
             IPtr<MemoryStream> s = owned(new MemoryStream(saved.data(), TSize(saved.size())));
             ASSERT_TRUE(loadComponentState(e, s));
         }},
        {[](Brakmor& p) { p.notify(intMessage("clear", -1)); }, [](BrakmorSynth& e) { e.clearPattern(); }},
    };
    const std::vector<float> queued = play(calls, true);
    const std::vector<float> direct = play(calls, false);
    // Equal lengths first, so the comparison below reads the same range of both buffers.
    ASSERT_EQ(queued.size(), direct.size());
    size_t differ = 0;
    for (size_t i = 0; i < queued.size(); ++i)
        differ += queued[i] != direct[i];
    EXPECT_EQ(differ, 0u);
}

// What the user-interface thread reads while active (a state, the editor's pattern) comes
// after every change it asked for, even when the host is not calling process.
TEST(ProcessorCommands, ReadsSeeEveryChangeAskedBefore)
{
    IPtr<Brakmor> p = owned(new Brakmor);
    p->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 256, 44100.0};
    p->setupProcessing(setup);
    p->setActive(1);
    // No block is processed after this message, so only the processor's read path can show the
    // change.
    p->notify(binaryMessage("SetNote", encodeStepEditMessage({4, 44})));
    EXPECT_NE(p->getEngine().editPattern()->steps[4].note, 44); // not yet: queued
    // readable() must already include the queued edit even though the engine has not applied it.
    EXPECT_EQ(p->readable().patternAt(0)->steps[4].note, 44);
    IPtr<MemoryStream> s = owned(new MemoryStream);
    EXPECT_EQ(p->getState(s), kResultOk);
    p->setActive(0);
    // Deactivation applies the pending commands without any call to process.
    EXPECT_EQ(p->getEngine().editPattern()->steps[4].note, 44);
    p->terminate();
}

} // namespace

namespace {

// The block that applies the user-interface thread's changes allocates nothing, whatever
// they are: states, imported patterns with long names, every pattern edit, a copy for a
// reading.
TEST(ProcessorCommands, TheBlockThatAppliesThemAllocatesNothing)
{
    IPtr<Brakmor> p = owned(new Brakmor);
    p->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 256, 44100.0};
    p->setupProcessing(setup);
    p->setActive(1);
    proctest::Block block(256);
    block.context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    // One block is processed before measuring, so any allocation on the first block stays out of
    // the count.
    p->process(block.data);

    IPtr<MemoryStream> saved = owned(new MemoryStream);
    ASSERT_EQ(p->getState(saved), kResultOk);
    PatternMessage m;
    m.index = 5;
    m.length = 12;
    // A 200-character name makes the imported pattern carry a long string.
    m.name = std::string(200, 'n');
    // The whole sequence runs twice with a timer tick between, and each applying block must
    // allocate nothing.
    for (int round = 0; round < 2; ++round) {
        IPtr<MemoryStream> in = owned(new MemoryStream(saved->getData(), saved->getSize()));
        ASSERT_EQ(p->setState(in), kResultOk);
        p->notify(binaryMessage("PatternImport", encodePatternMessage(m)));
        for (const char* name : {"copy", "paste", "clear", "random", "transposeup", "shiftright", "clearall",
                                 "randomall", "SetRandomFlags"})
            p->notify(intMessage(name, -1));
        for (const char* name : {"RandomNote", "ClearPan", "play", "stop"})
            p->notify(floatMessage("FloatMessage", name, 1.0));
        p->notify(binaryMessage("SetNote", encodeStepEditMessage({1, 30})));
        p->notify(binaryMessage("needUpdateDisplay", "x", 1));
        // Reserving space keeps the test host's event list from growing inside the measured call.
        block.outEvents->events.reserve(512);
        block.data.outputParameterChanges = nullptr; // this test host allocates its queues
        // Counts allocations only during this process call, which applies every queued message and
        // state above.
        EXPECT_NO_ALLOCATION(p->process(block.data));
        p->onTimer(nullptr);
    }
    p->setActive(0);
    p->terminate();
}

} // namespace
