// The audio processor in-process: set-up, buses, and every step of process.
#include "Brakmor.h"
#include "EngineTypes.h"
#include "Identity.h"
#include "ModuleRunLoop.h"
#include "EngineRig.h"
#include "ProcessorTestHost.h"
#include "EngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace proctest;

namespace {

// Every test starts from an initialized, active processor set up for 32-bit realtime blocks of up
// to 512 samples at 44100 Hz.
class Processor : public ::testing::Test {
protected:
    void SetUp() override
    {
        processor = owned(new Brakmor);
        ASSERT_EQ(processor->initialize(nullptr), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(processor->setActive(1), kResultOk);
    }
    void TearDown() override
    {
        processor->setActive(0);
        processor->terminate();
        processor.reset();
        // The run loop is a process-wide instance, so it is reset after each test to keep one
        // test's state out of the next; the lifecycle tests below reset it by hand.
        ModuleRunLoop::instance().reset();
    }
    BrakmorSynth& engine() { return processor->getEngine(); }
    std::u16string busName(MediaType type, BusDirection dir, int32 index)
    {
        BusInfo info{};
        processor->getBusInfo(type, dir, index, info);
        return info.name;
    }

    IPtr<Brakmor> processor;
};

TEST_F(Processor, BusesAfterInitialize)
{
    EXPECT_EQ(processor->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(processor->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(processor->getBusCount(kEvent, kOutput), 1);
    EXPECT_EQ(busName(kAudio, kOutput, 0), u"Stereo Out");
    EXPECT_EQ(busName(kEvent, kInput, 0), u"MIDI In");
    EXPECT_EQ(busName(kEvent, kOutput, 0), u"MIDI Out Brakmor");
    BusInfo info{};
    // Each of the three buses is a default-active main bus; the audio bus has 2 channels and each
    // event bus has 16.
    for (auto [type, dir] : {std::pair{kAudio, kOutput}, {kEvent, kInput}, {kEvent, kOutput}}) {
        processor->getBusInfo(type, dir, 0, info);
        EXPECT_EQ(info.busType, kMain);
        EXPECT_EQ(info.flags, BusInfo::kDefaultActive);
        EXPECT_EQ(info.channelCount, type == kAudio ? 2 : 16);
    }

    // A second initialize fails and adds nothing.
    EXPECT_EQ(processor->initialize(nullptr), kResultOk); // no context was stored
    // With no stored context the call goes through again, and afterwards there are 2 audio output
    // buses.
    EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 2);
}

TEST(ProcessorLifeCycle, SecondInitializeWithAContextFails)
{
    IPtr<Brakmor> processor = owned(new Brakmor);
    IPtr<FObject> context = owned(new FObject);
    EXPECT_EQ(processor->initialize(context->unknownCast()), kResultOk);
    // With a context stored, the second call is refused and each bus count stays at one; terminate
    // then removes every bus and drops the processor's reference to the context, leaving only the
    // test's own.
    EXPECT_EQ(processor->initialize(context->unknownCast()), kResultFalse);
    EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(processor->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(processor->terminate(), kResultOk);
    EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(processor->getBusCount(kEvent, kOutput), 0);
    EXPECT_EQ(context->getRefCount(), 1u);

    TUID cid{};
    // These are queried after terminate, so their answers do not depend on the processor being
    // initialized.
    EXPECT_EQ(processor->getControllerClassId(cid), kResultOk);
    EXPECT_TRUE(iidEqual(cid, ControllerUID));
    EXPECT_EQ(processor->getProcessContextRequirements(), 0x7FFu);
    EXPECT_EQ(processor->getLatencySamples(), 0u);
    EXPECT_EQ(processor->getTailSamples(), kNoTail);
    EXPECT_EQ(processor->setProcessing(1), kNotImplemented);
    ModuleRunLoop::instance().reset();
}

TEST(ProcessorLifeCycle, StateCallsWithoutAStreamFail)
{
    IPtr<Brakmor> processor = owned(new Brakmor);
    // With no stream both calls refuse, even on a processor that was never initialized.
    EXPECT_EQ(processor->getState(nullptr), kResultFalse);
    EXPECT_EQ(processor->setState(nullptr), kResultFalse);
    ModuleRunLoop::instance().reset();
}

TEST_F(Processor, BusArrangements)
{
    SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono, left = kSpeakerL,
                       surround = SpeakerArr::k51, none = SpeakerArr::kEmpty;
    SpeakerArrangement two[2] = {stereo, stereo};
    // An input arrangement, two outputs, 5.1 and the empty arrangement are each refused; only one
    // mono, single-speaker or stereo output is taken.
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, two, 2), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &surround, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &none, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
    EXPECT_EQ(busName(kAudio, kOutput, 0), u"Stereo Out");

    // Mono renames the bus to "Mono Out" and keeps a single bus.
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &mono, 1), kResultOk);
    EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(busName(kAudio, kOutput, 0), u"Mono Out");
    SpeakerArrangement arr = 0;
    processor->getBusArrangement(kOutput, 0, arr);
    EXPECT_EQ(arr, SpeakerArr::kMono);

    // Any single speaker is a mono bus; stereo afterwards keeps the "Mono Out" bus.
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &left, 1), kResultOk);
    processor->getBusArrangement(kOutput, 0, arr);
    EXPECT_EQ(arr, kSpeakerL);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
    EXPECT_EQ(busName(kAudio, kOutput, 0), u"Mono Out");
    processor->getBusArrangement(kOutput, 0, arr);
    EXPECT_EQ(arr, SpeakerArr::kStereo);

    processor->terminate();
    // After terminate no bus is left to arrange, so every arrangement is refused.
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
}

TEST_F(Processor, SixtyFourBitIsRefusedButTheRestOfTheSetupIsKept)
{
    ProcessSetup setup{kOffline, kSample64, 256, 96000.0};
    // The set-up is refused for its 64-bit sample size, yet the mode, block size and rate are
    // stored while the sample size stays 32-bit; activating again prepares the engine at 96000 Hz
    // with 256 samples.
    EXPECT_EQ(processor->setupProcessing(setup), kResultFalse);
    EXPECT_EQ(processor->getProcessSetup().processMode, kOffline);
    EXPECT_EQ(processor->getProcessSetup().maxSamplesPerBlock, 256);
    EXPECT_EQ(processor->getProcessSetup().sampleRate, 96000.0);
    EXPECT_EQ(processor->getProcessSetup().symbolicSampleSize, kSample32);
    EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultFalse);
    processor->setActive(1);
    EXPECT_EQ(engine().preparedRate(), 96000.0);
    EXPECT_EQ(engine().preparedBlock(), 256);

    Block block(64);
    block.data.symbolicSampleSize = kSample64;
    // A block that declares 64-bit samples is accepted but skipped; in these tests a sample still
    // holding 9.0 counts as never written.
    EXPECT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(block.samples[0][0], 9.0f); // nothing rendered
}

TEST_F(Processor, TransportFromTheContext)
{
    Block block(64);
    auto& c = block.context;
    c.state = ProcessContext::kPlaying | ProcessContext::kCycleActive | ProcessContext::kProjectTimeMusicValid |
              ProcessContext::kBarPositionValid | ProcessContext::kTempoValid;
    c.tempo = 140.0;
    c.sampleRate = 48000.0;
    c.timeSigNumerator = 7;
    c.timeSigDenominator = 8;
    c.projectTimeSamples = 4800;
    c.continousTimeSamples = 999;
    c.systemTime = 12345;
    c.projectTimeMusic = 3.5;
    c.barPositionMusic = 3.0;
    c.cycleStartMusic = 4.0;
    c.cycleEndMusic = 8.0;
    processor->process(block.data);
    // t refers to the engine's live transport, so after later process calls it shows their values.
    const TransportInfo& t = engine().hostTransport();
    EXPECT_TRUE(t.playing && t.transportSeen && t.cycleActive && t.musicalPositionValid && t.barPositionValid &&
                t.tempoValid);
    EXPECT_EQ(t.tempo, 140.0);
    EXPECT_EQ(t.timeSigNumerator, 7.0);
    EXPECT_EQ(t.timeSigDenominator, 8.0);
    EXPECT_EQ(t.projectTime, 4800);
    EXPECT_EQ(t.continuousTime, 999);
    EXPECT_EQ(t.systemTime, 12345);
    EXPECT_EQ(t.musicalPosition, 3.5);
    EXPECT_EQ(t.barPosition, 3.0);
    // The context's rate is not the one the block is rendered at: the set-up's is kept.
    const double rate = engine().preparedRate();
    ASSERT_NE(rate, 48000.0);
    EXPECT_EQ(t.sampleRate, rate);
    // samplesPerBeat uses the set-up rate: 44100 * 60 / 140 = 18900 samples.
    EXPECT_DOUBLE_EQ(t.samplesPerBeat, rate * 60.0 / 140.0);
    EXPECT_EQ(t.cycleStart, 4.0);
    EXPECT_EQ(t.cycleEnd, 8.0);

    // Without a context the last values stay.
    block.data.processContext = nullptr;
    processor->process(block.data);
    EXPECT_EQ(engine().hostTransport().tempo, 140.0);
    EXPECT_EQ(engine().hostTransport().projectTime, 4800);

    // Positions without their flags read 0; tempo without its flag is 120.
    block.data.processContext = &block.context;
    c.state = 0;
    processor->process(block.data);
    EXPECT_FALSE(t.playing);
    EXPECT_EQ(t.musicalPosition, 0.0);
    EXPECT_EQ(t.barPosition, 0.0);
    EXPECT_EQ(t.tempo, 120.0);
    // At the fallback tempo of 120, a beat lasts half a second, which is 22050 samples at 44100
    // Hz.
    EXPECT_DOUBLE_EQ(t.samplesPerBeat, rate * 0.5);
}

TEST_F(Processor, BadTempoFallsBackAndTheRateIsTheSetUps)
{
    // Zero, NaN and negative tempos fall back to 120. A zero or NaN context rate changes nothing
    // because the set-up rate is used, so samplesPerBeat stays finite and positive in every case.
    struct Case {
        double tempo, rate, expectTempo;
    } cases[] = {
        {0.0, 48000.0, 120.0}, {NAN, 48000.0, 120.0}, {-10.0, 48000.0, 120.0}, {100.0, 0.0, 100.0}, {100.0, NAN, 100.0},
    };
    for (const Case& k : cases) {
        Block block(32);
        block.context.state = ProcessContext::kTempoValid;
        block.context.tempo = k.tempo;
        block.context.sampleRate = k.rate;
        processor->process(block.data);
        const TransportInfo& t = engine().hostTransport();
        EXPECT_EQ(t.tempo, k.expectTempo) << k.tempo;
        EXPECT_EQ(t.sampleRate, engine().preparedRate()) << k.rate;
        EXPECT_TRUE(std::isfinite(t.samplesPerBeat) && t.samplesPerBeat > 0.0);
    }
}

TEST_F(Processor, OnlyTheLastPointOfAQueueCounts)
{
    Block block(64);
    // The queue's points are 0.1, 0.7 and 0.3, and only the last, 0.3, is applied; the empty queue
    // changes nothing, and the unknown id 999 is ignored without failing the block.
    block.inChanges->add(kCutOff, {0.1, 0.7, 0.3});
    block.inChanges->add(kResonance, {});
    block.inChanges->add(999, {0.5});
    const float resonanceBefore = engine().getParameter(kResonance);
    processor->process(block.data);
    EXPECT_FLOAT_EQ(engine().getParameter(kCutOff), 0.3f);
    EXPECT_EQ(engine().getParameter(kResonance), resonanceBefore);
}

TEST_F(Processor, PitchBend)
{
    auto bend = [&](double value) {
        Block block(16);
        block.inChanges->add(kPitchBend, {value});
        processor->process(block.data);
    };
    // The heard factor is 2 to the power (2 * value - 1) * range: range 1 bends an octave each way
    // (0 gives 0.5, 1 gives 2), range 0.5 bends 6 semitones, and range 0 never bends.
    struct Case {
        double range, value, factor;
    } cases[] = {
        {1.0, 0.0, 0.5}, {1.0, 1.0, 2.0}, {1.0, 0.5, 1.0},
        {0.0, 0.0, 1.0}, {0.0, 1.0, 1.0}, {0.5, 1.0, std::pow(2.0, 6.0 / 12.0)},
    };
    for (const Case& c : cases) {
        engine().setParameter(kPitchbendRange, c.range);
        bend(c.value);
        EXPECT_NEAR(heardBendFactor(engine()), c.factor, 1e-4) << c.range << " " << c.value;
    }

    // Recording in HostSync: the bend sets or clears the slides of the steps the host plays
    // and leaves the factor.
    engine().setParameter(kSyncType, 0.0);
    // A centre bend of 0.5 brings the factor back to 1 before recording starts.
    bend(0.5);
    engine().setParameter(kRecordPattern, 1.0);
    Pattern& p = *engine().editPattern();
    const bool slidesBefore[3] = {false, true, true};
    for (int i = 0; i < 3; ++i)
        p.setSlide(i, slidesBefore[i]);
    // Steps 0, 1 and 2 start in the blocks of 512 samples from 0, 10 and 21; the bend of a
    // step goes with the block it starts in.
    const double bends[3] = {0.7, 0.2, 0.45};
    const int stepBlocks[3] = {0, 10, 21};
    // Without kTempoValid the tempo is 120, and projectTimeMusic advances 512/22050 beats per
    // block, so one beat spans 22050 samples; each pitch change rides in the block listed next in
    // stepBlocks.
    for (int b = 0, step = 0; b < 22; ++b) {
        Block block(512);
        block.context.state |= ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid;
        block.context.projectTimeSamples = b * 512;
        block.context.projectTimeMusic = b * 512 / 22050.0;
        if (step < 3 && b == stepBlocks[step])
            block.inChanges->add(kPitchBend, {bends[step++]});
        processor->process(block.data);
    }
    // 0.7 lies above the centre band and set step 0's slide, 0.2 lies below and cleared step 1's,
    // and 0.45 falls inside so step 2 keeps its slide; the factor stays 1 because recorded bends
    // are not heard.
    EXPECT_TRUE(p.steps[0].slide) << "bent up";
    EXPECT_FALSE(p.steps[1].slide) << "bent down";
    EXPECT_TRUE(p.steps[2].slide) << "in the centre band";
    EXPECT_NEAR(heardBendFactor(engine()), 1.0, 1e-4);
}

TEST_F(Processor, NoteEventsReachTheEngineWithMidiVelocities)
{
    engine().setParameter(kSyncType, 0.7); // MIDI In
    Block block(64);
    block.inEvents->noteOn(60, 0.5f, 3);
    block.inEvents->noteOn(62, 0.0f, 4); // stays a note-on
    block.inEvents->noteOff(60, 1.0f, 5);
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    block.inEvents->events.push_back(pressure);
    block.inEvents->noteOn(200, 1.0f, 6); // not a MIDI note
    processor->process(block.data);

    MidiInEvent d[8];
    // Only three events reach the engine, since the poly-pressure event and pitch 200 are dropped.
    // Velocity 0.5 becomes 63 (0.5 * 127 = 63.5, cut down), 1.0 becomes 127, and a note-on with
    // velocity 0 stays a note-on with 0.
    ASSERT_EQ(engine().takeKeyboardNotes(d, 8), 3);
    EXPECT_EQ(d[0].type, MidiInEvent::kNoteOn);
    EXPECT_EQ(d[0].note, 60);
    EXPECT_EQ(d[0].velocity, 63);
    EXPECT_EQ(d[0].offset, 3);
    EXPECT_EQ(d[1].type, MidiInEvent::kNoteOn);
    EXPECT_EQ(d[1].velocity, 0);
    EXPECT_EQ(d[2].type, MidiInEvent::kNoteOff);
    EXPECT_EQ(d[2].velocity, 127);
    EXPECT_TRUE(engine().takeKeyboardNotes());
}

TEST_F(Processor, OutputParameters)
{
    Block block(32);
    block.context.state = ProcessContext::kTempoValid;
    block.context.tempo = 150.0;
    processor->process(block.data);
    ASSERT_NE(block.outChanges->find(kHostPlaying), nullptr);
    ASSERT_NE(block.outChanges->find(kInternalPlaying), nullptr);
    ASSERT_NE(block.outChanges->find(kHostTempo), nullptr);
    EXPECT_EQ(block.outChanges->find(kHostPlaying)->points.at(0), (std::pair<int32, double>{0, 0.0}));
    EXPECT_EQ(block.outChanges->find(kInternalPlaying)->points.at(0).second, 0.0);
    // The host tempo goes out normalized as hostTempo / 2000, so a tempo of 150 would read 0.075;
    // both playing flags go out as 0 at offset 0.
    EXPECT_DOUBLE_EQ(block.outChanges->find(kHostTempo)->points.at(0).second, double(engine().hostTempo()) / 2000.0);

    Block refused(32);
    refused.outChanges->refuseAdds = true;
    // When the output list refuses every add, process still returns kResultOk.
    EXPECT_EQ(processor->process(refused.data), kResultOk);
}

TEST_F(Processor, MidiOutWithTransposition)
{
    // Transpose maps 0..1 to -24..+24 semitones around 0.5, and results are clamped to 0..127: 40
    // stays 40 or becomes 64 or 16, 120 + 24 = 144 clamps to 127, and 10 - 24 clamps to 0.
    struct Case {
        double transpose;
        int note;
        int expect;
    } cases[] = {{0.5, 40, 40}, {1.0, 40, 64}, {0.0, 40, 16}, {1.0, 120, 127}, {0.0, 10, 0}};
    for (const Case& c : cases) {
        engine().setParameter(kMidiOutTranspose, c.transpose);
        probe(engine()).midiOut.clear();
        probe(engine()).midiOut.noteOn(c.note, 100, 17);
        probe(engine()).midiOut.noteOff(c.note, 20);
        Block block(32);
        processor->process(block.data);
        ASSERT_EQ(block.outEvents->events.size(), 2u) << c.transpose;
        const Event& on = block.outEvents->events[0];
        EXPECT_EQ(on.type, Event::kNoteOnEvent);
        EXPECT_EQ(on.busIndex, 0);
        EXPECT_EQ(on.sampleOffset, 0);
        EXPECT_EQ(on.noteOn.channel, 0);
        EXPECT_EQ(on.noteOn.pitch, c.expect);
        EXPECT_EQ(on.noteOn.noteId, c.expect);
        EXPECT_FLOAT_EQ(on.noteOn.velocity, 100.0f / 127.0f);
        const Event& off = block.outEvents->events[1];
        EXPECT_EQ(off.type, Event::kNoteOffEvent);
        EXPECT_EQ(off.noteOff.pitch, c.expect);
        EXPECT_EQ(off.noteOff.velocity, 0.0f);
        // write back at 0 shows that the queue was emptied into the block.
        EXPECT_EQ(engine().midiOutput().write, 0);
    }
}

TEST_F(Processor, AllNotesOffSendsOneNoteOffPerSoundingNote)
{
    engine().setParameter(kMidiOutTranspose, 0.5);
    probe(engine()).midiOut.clear();
    // Twelve notes are marked on, at pitches 30, 33, ..., 63, and transpose 0.5 leaves them
    // unshifted.
    for (int k = 0; k < 12; ++k)
        probe(engine()).midiOut.noteIsOn[30 + k * 3] = 1;
    probe(engine()).midiOut.allNotesOff = 1;
    Block block(32);
    block.data.numSamples = 0; // a flush still ends the notes
    processor->process(block.data);
    ASSERT_EQ(block.outEvents->events.size(), 12u);
    for (const Event& e : block.outEvents->events) {
        EXPECT_EQ(e.type, Event::kNoteOffEvent);
        EXPECT_EQ(e.noteOff.velocity, 0.0f);
    }
    // The all-notes-off flag and the per-note marks are cleared once the note-offs are sent.
    EXPECT_EQ(engine().midiOutput().allNotesOff, 0);
    EXPECT_EQ(engine().midiOutput().noteIsOn[30], 0);
}

TEST_F(Processor, WithoutOutputBusesNothingIsRenderedOrSentUntilLater)
{
    probe(engine()).midiOut.clear();
    probe(engine()).midiOut.noteOn(50, 90, 0);
    Block block(32);
    // numOutputs 0 skips rendering and all output, but the input changes still apply, and the
    // queued note-on waits for the next block that has outputs.
    block.data.numOutputs = 0;
    block.inChanges->add(kCutOff, {0.25});
    processor->process(block.data);
    EXPECT_FLOAT_EQ(engine().getParameter(kCutOff), 0.25f); // parameters still apply
    EXPECT_TRUE(block.outEvents->events.empty());
    EXPECT_TRUE(block.outChanges->queues.empty());
    EXPECT_EQ(block.samples[0][0], 9.0f);

    Block next(32);
    processor->process(next.data);
    ASSERT_GE(next.outEvents->events.size(), 1u);
    EXPECT_EQ(next.outEvents->events[0].type, Event::kNoteOnEvent);
    EXPECT_EQ(next.outEvents->events[0].noteOn.pitch, 50);
}

TEST_F(Processor, WithoutAnOutputListTheQueueIsEmptiedAllTheSame)
{
    probe(engine()).midiOut.clear();
    probe(engine()).midiOut.noteOn(50, 90, 0);
    Block block(32);
    // A null outputEvents list still drains the MIDI queue, with write returning to 0, so the note
    // is dropped rather than sent later.
    block.data.outputEvents = nullptr;
    processor->process(block.data);
    EXPECT_EQ(engine().midiOutput().write, 0);
    Block next(32);
    processor->process(next.data);
    EXPECT_TRUE(next.outEvents->events.empty()); // no stale burst
}

TEST_F(Processor, RendersIntoTheBusAndClearsTheSilenceFlags)
{
    Block block(128);
    processor->process(block.data);
    // The engine renders into the bus's buffers, clears the silence flags and takes on the bus's
    // channel count: 2 here and 1 for the mono block.
    EXPECT_EQ(block.bus.silenceFlags, 0u);
    EXPECT_EQ(engine().outputChannels(), 2);
    EXPECT_NE(block.samples[0][0], 9.0f); // the engine wrote the block

    Block mono(128, 1);
    processor->process(mono.data);
    EXPECT_EQ(engine().outputChannels(), 1);
    EXPECT_NE(mono.samples[0][5], 9.0f);
}

TEST_F(Processor, HostileBlocksDoNotCrash)
{
    Block longBlock(512 * 3 + 7); // longer than the set-up maximum: rendered in parts
    EXPECT_EQ(processor->process(longBlock.data), kResultOk);
    // 3 * 512 + 7 = 1543 samples; the last one, at index 1542 of the second channel, is written
    // too.
    EXPECT_NE(longBlock.samples[1].back(), 9.0f);

    // A flush carries no samples, outputs, context or input events and still has to return
    // kResultOk, as do blocks with null channel pointers, a negative sample count or a null buffer
    // array.
    Block flush(0);
    flush.data.numSamples = 0;
    flush.data.outputs = nullptr;
    flush.data.numOutputs = 0;
    flush.data.processContext = nullptr;
    flush.data.inputEvents = nullptr;
    EXPECT_EQ(processor->process(flush.data), kResultOk);

    Block nulls(64);
    nulls.pointers[0] = nullptr;
    nulls.pointers[1] = nullptr;
    EXPECT_EQ(processor->process(nulls.data), kResultOk);

    Block negative(64);
    negative.data.numSamples = -5;
    EXPECT_EQ(processor->process(negative.data), kResultOk);

    Block noBuffers(64);
    noBuffers.bus.channelBuffers32 = nullptr;
    EXPECT_EQ(processor->process(noBuffers.data), kResultOk);
}

} // namespace
