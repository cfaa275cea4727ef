// What a hostile or careless host may do to the processor: odd set-ups, calls out of order,
// values out of range.
#include "Brakmor.h"
#include "EngineTypes.h"
#include "ProcessorTestHost.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace proctest;

namespace {

// Each call builds a separate instance and initialises it with no host context; the caller still
// has to set it up, activate it and terminate it.
IPtr<Brakmor> makeProcessor()
{
    IPtr<Brakmor> p = owned(new Brakmor);
    p->initialize(nullptr);
    return p;
}

// Renders seconds of a playing host transport; the largest magnitude, or infinity when
// anything was not finite.
double playAndMeasure(Brakmor& p, int blocks, const std::vector<std::pair<ParamID, double>>& moves = {})
{
    double peak = 0.0;
    for (int b = 0; b < blocks; ++b) {
        // A fresh block each time keeps the parameter changes queued at block 10 out of every
        // later block.
        Block block(512);
        block.context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid |
                              ProcessContext::kProjectTimeMusicValid;
        block.context.projectTimeSamples = b * 512;
        // Each block moves the musical position on by 512 / 22050 ≈ 0.0232 quarter notes. That is
        // the pace of 120 BPM at 44100 Hz, where one beat is 22050 samples.
        block.context.projectTimeMusic = b * 512 / 22050.0;
        // The moves arrive only after ten blocks have played, so they land on an instance that is
        // already sounding.
        if (b == 10)
            for (const auto& [id, v] : moves)
                block.inChanges->add(id, {v});
        p.process(block.data);
        // Once a sample is not finite, peak becomes infinity and stays there, because std::max of
        // infinity and any finite magnitude is still infinity.
        for (const auto& channel : block.samples)
            for (float v : channel)
                peak = std::isfinite(v) ? std::max(peak, double(std::fabs(v)))
                                        : std::numeric_limits<double>::infinity();
    }
    return peak;
}

// Blocks of a host playing at 120 BPM from block `first` on, counted at the set-up rate;
// the context says `contextRate`. The largest magnitude, or infinity when anything was not
// finite; every sample goes to `out` when given.
double playFrom(Brakmor& p, double setupRate, double contextRate, int first, int blocks,
                std::vector<float>* out = nullptr)
{
    constexpr int32 kBlock = 512;
    // At 120 BPM a beat lasts 0.5 s, so a set-up rate of 44100 gives 22050 samples per beat and
    // 96000 gives 48000.
    const double samplesPerBeat = setupRate * 0.5;
    double peak = 0.0;
    for (int b = first; b < first + blocks; ++b) {
        Block block(kBlock);
        block.context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid |
                              ProcessContext::kProjectTimeMusicValid;
        // Only this field carries contextRate. The sample and musical positions come from the
        // set-up rate, so the transport stays consistent even when the named rate is 0, NaN or
        // infinity.
        block.context.sampleRate = contextRate;
        // The block index is widened before the multiply, so the position is computed in 64 bits.
        block.context.projectTimeSamples = int64(b) * kBlock;
        block.context.projectTimeMusic = double(b) * kBlock / samplesPerBeat;
        p.process(block.data);
        for (const auto& channel : block.samples) {
            for (float v : channel)
                peak = std::isfinite(v) ? std::max(peak, double(std::fabs(v)))
                                        : std::numeric_limits<double>::infinity();
            // Samples are appended block by block, one whole channel after the other. Two captures
            // compare only when both used this layout and the same block range.
            if (out)
                out->insert(out->end(), channel.begin(), channel.end());
        }
    }
    return peak;
}

// The sound is rendered at the set-up rate whatever rate the context names: the output stays
// finite and bounded, and once reactivated the instance plays exactly as a clean one.
TEST(ProcessorFaults, TheContextsRateNeverReachesTheSound)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double setupRate : {44100.0, 96000.0}) {
        ProcessSetup setup{kRealtime, kSample32, 512, setupRate};
        IPtr<Brakmor> clean = makeProcessor();
        ASSERT_EQ(clean->setupProcessing(setup), kResultOk);
        ASSERT_EQ(clean->setActive(1), kResultOk);
        std::vector<float> expected;
        // The reference must not be silence; a silent reference would let the sample-exact
        // comparison below pass with nothing playing.
        ASSERT_GT(playFrom(*clean, setupRate, setupRate, 400, 60, &expected), 0.1);
        clean->setActive(0);
        clean->terminate();

        // The list holds zero, NaN, infinity, rates far too low and far too high, and 44100
        // itself, which matches one of the set-up rates.
        for (double contextRate : {0.0, 1.0, 100.0, 7999.0, 16000.0, 22050.0, 44100.0, 192000.0, 1e6, nan, inf}) {
            SCOPED_TRACE(testing::Message() << "set up at " << setupRate << ", context rate " << contextRate);
            IPtr<Brakmor> p = makeProcessor();
            ASSERT_EQ(p->setupProcessing(setup), kResultOk);
            ASSERT_EQ(p->setActive(1), kResultOk);
            // The bound of 4.0 also fails on any non-finite sample, because playFrom then returns
            // infinity.
            EXPECT_LT(playFrom(*p, setupRate, contextRate, 0, 100), 4.0) << "with the odd rate";
            // The same instance goes on from block 100 with the true rate, to show the odd rate
            // left nothing behind that blows up.
            EXPECT_LT(playFrom(*p, setupRate, setupRate, 100, 50), 4.0) << "with the rate back";
            ASSERT_EQ(p->setActive(0), kResultOk);
            // Deactivating and setting up again is the reset under test. Afterwards the instance
            // starts from block 400, just as the clean one did, so every sample must match.
            ASSERT_EQ(p->setupProcessing(setup), kResultOk);
            ASSERT_EQ(p->setActive(1), kResultOk);
            std::vector<float> got;
            EXPECT_LT(playFrom(*p, setupRate, setupRate, 400, 60, &got), 4.0) << "reactivated";
            // Zero differing samples is required, not closeness: the reactivated instance has to
            // be indistinguishable from one that never saw the odd rate.
            EXPECT_EQ(signal_analysis::differingSamples(got, expected), 0u) << "reactivated";
            p->setActive(0);
            p->terminate();
        }
    }
}

TEST(ProcessorFaults, RatesOutsideAnyInterfaceAreRefusedAndChangeNothing)
{
    IPtr<Brakmor> p = makeProcessor();
    ProcessSetup good{kRealtime, kSample32, 512, 48000.0};
    ASSERT_EQ(p->setupProcessing(good), kResultOk);
    for (double rate : {0.001, 1.0, -44100.0, 0.0, 7999.0, 768001.0, 1e9, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        // The refused set-up also differs in mode and block size. If any field were taken over
        // before the refusal, one of the three checks below would show it.
        ProcessSetup bad{kOffline, kSample32, 64, rate};
        EXPECT_EQ(p->setupProcessing(bad), kResultFalse) << rate;
        EXPECT_EQ(p->getProcessSetup().sampleRate, 48000.0) << rate;
        EXPECT_EQ(p->getProcessSetup().maxSamplesPerBlock, 512) << rate;
        EXPECT_EQ(p->getProcessSetup().processMode, kRealtime) << rate;
    }
    // 8000 and 768000 are accepted while 7999 and 768001 above were refused, so both ends of the
    // accepted range are inclusive.
    for (double rate : {8000.0, 768000.0}) {
        ProcessSetup edge{kRealtime, kSample32, 512, rate};
        EXPECT_EQ(p->setupProcessing(edge), kResultOk) << rate;
    }
    // The instance plays after all that.
    ASSERT_EQ(p->setupProcessing(good), kResultOk);
    ASSERT_EQ(p->setActive(1), kResultOk);
    // The peak above 0.1 shows the instance still makes sound after nine refusals and two accepted
    // edge rates.
    EXPECT_GT(playAndMeasure(*p, 100), 0.1);
    p->setActive(0);
    p->terminate();
}

TEST(ProcessorFaults, ProcessWhileInactiveWritesSilenceAndSaysSo)
{
    IPtr<Brakmor> p = makeProcessor();
    ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
    ASSERT_EQ(p->setupProcessing(setup), kResultOk);
    // Round 0 runs before any activation; round 1 runs after an activation has come and gone.
    for (int round = 0; round < 2; ++round) {
        Block block(256);
        // The flags are cleared first, so the expected 3 can only have been written by process.
        block.bus.silenceFlags = 0;
        EXPECT_EQ(p->process(block.data), kResultOk);
        for (const auto& channel : block.samples)
            for (float v : channel)
                ASSERT_EQ(v, 0.0f) << round;
        // 3 has bits 0 and 1 set, one per channel of the two-channel output, so both channels are
        // flagged silent.
        EXPECT_EQ(block.bus.silenceFlags, 3u) << round;
        // Once more after an activation has come and gone.
        ASSERT_EQ(p->setActive(1), kResultOk);
        ASSERT_EQ(p->setActive(0), kResultOk);
    }
    p->terminate();
}

// A host's normalised values far outside 0..1 are taken as the nearest end: the output
// stays finite and bounded, and the instance recovers.
TEST(ProcessorFaults, HostValuesOutsideTheUnitRangeCannotPoisonTheInstance)
{
    // Each parameter gets each of the two extremes on its own instance, so no value's effect
    // carries over into the next case.
    for (const double v : {1e9, -1e9}) {
        for (ParamID id = 0; id < kNumParams; ++id) {
            if (id == kSyncType || id == kRecordPattern)
                continue; // they stop the host-synced pattern this test listens to
            IPtr<Brakmor> p = makeProcessor();
            ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
            ASSERT_EQ(p->setupProcessing(setup), kResultOk);
            ASSERT_EQ(p->setActive(1), kResultOk);
            // The extreme value and kDelay at 1.0 arrive together at block 10, and 50 more blocks
            // follow, so the delay line carries any blow-up forward.
            const double peak = playAndMeasure(*p, 60, {{id, v}, {kDelay, 1.0}});
            EXPECT_LT(peak, 4.0) << "id " << id << " value " << v;
            p->setActive(0);
            p->terminate();
        }
    }
}

// Whatever a context holds, no arithmetic on it overflows (the sanitizer build stops at the
// first that does) and the output stays finite and bounded, in every sync type, with blocks
// longer than announced and notes at offsets no block has.
TEST(ProcessorFaults, NoContextValueOverflowsAnything)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    constexpr int64 kMax = std::numeric_limits<int64>::max();
    constexpr int64 kMin = std::numeric_limits<int64>::min();
    constexpr int32 kMax32 = std::numeric_limits<int32>::max();
    constexpr int32 kMin32 = std::numeric_limits<int32>::min();
    struct Case {
        const char* name;
        void (*spoil)(ProcessContext&);
        // The cases marked false overwrite fields with fixed values and never read odd, so one run
        // of each is enough.
        bool takesValue = true;
    };
    static double odd; // the value of the case being run, for the captureless spoilers
    const Case cases[] = {
        {"project time near the top", [](ProcessContext& c) { c.projectTimeSamples = kMax - 100; }, false},
        {"project time at the bottom", [](ProcessContext& c) { c.projectTimeSamples = kMin; }, false},
        {"continuous time near the top", [](ProcessContext& c) { c.continousTimeSamples = kMax - 1; }, false},
        {"system time at the bottom", [](ProcessContext& c) { c.systemTime = kMin; }, false},
        {"tempo", [](ProcessContext& c) { c.tempo = odd; }},
        {"musical position", [](ProcessContext& c) { c.projectTimeMusic = odd; }},
        {"bar position", [](ProcessContext& c) { c.barPositionMusic = odd; }},
        {"cycle start",
         [](ProcessContext& c) {
             c.cycleStartMusic = odd;
             c.cycleEndMusic = 8.0;
         }},
        {"cycle end",
         [](ProcessContext& c) {
             c.cycleStartMusic = 0.0;
             c.cycleEndMusic = odd;
         }},
        {"cycle around everything",
         [](ProcessContext& c) {
             c.cycleStartMusic = -std::fabs(odd);
             c.cycleEndMusic = std::fabs(odd);
         }},
        {"sample rate", [](ProcessContext& c) { c.sampleRate = odd; }},
        {"time signature",
         [](ProcessContext& c) {
             c.timeSigNumerator = kMin32;
             c.timeSigDenominator = 0;
         },
         false},
        {"time signature high",
         [](ProcessContext& c) {
             c.timeSigNumerator = kMax32;
             c.timeSigDenominator = kMin32;
         },
         false},
        {"everything at once",
         [](ProcessContext& c) {
             c.projectTimeSamples = kMax - 7;
             c.continousTimeSamples = kMin;
             c.tempo = odd;
             c.projectTimeMusic = odd;
             c.barPositionMusic = -odd;
             c.cycleStartMusic = odd;
             c.cycleEndMusic = -odd;
             c.sampleRate = odd;
             c.timeSigDenominator = -1;
         }},
    };
    // The values cover NaN, both infinities, values near the largest double, values just past the
    // int64 range (about ±9.22e18), a denormal-sized value, zero and a negative.
    const double values[] = {nan, inf, -inf, 1e308, -1e308, 9.3e18, -9.3e18, 1e-300, 0.0, -120.0};
    const double syncTypes[] = {0.0, 0.34, 0.67, 1.0}; // HostSync, Internal, MIDI In, Arp
    constexpr int32 kAnnounced = 64;
    // One instance serves every case. Each run is bracketed by setActive(1) and setActive(0), so
    // later cases also meet an instance that has already seen spoilt contexts.
    IPtr<Brakmor> p = makeProcessor();
    ProcessSetup setup{kRealtime, kSample32, kAnnounced, 44100.0};
    ASSERT_EQ(p->setupProcessing(setup), kResultOk);
    for (const Case& k : cases) {
        for (double v : values) {
            // A case that ignores the value runs only once, on the NaN entry. With ten values and
            // four sync types, a value-taking case runs 40 times and the others run 4 times.
            if (!k.takesValue && !std::isnan(v))
                continue;
            odd = v;
            for (double sync : syncTypes) {
                SCOPED_TRACE(testing::Message() << k.name << " " << v << ", sync type " << sync);
                ASSERT_EQ(p->setActive(1), kResultOk);
                // The context starts sane (120 BPM, 44100 Hz, 4/4, every validity flag set) so
                // that each case spoils only the fields it names.
                ProcessContext context{};
                context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid |
                                ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid |
                                ProcessContext::kCycleActive | ProcessContext::kTimeSigValid;
                context.tempo = 120.0;
                context.sampleRate = 44100.0;
                context.timeSigNumerator = 4;
                context.timeSigDenominator = 4;
                k.spoil(context);
                double peak = 0.0;
                for (int b = 0; b < 6; ++b) {
                    // Odd-numbered blocks carry 64 * 3 + 5 = 197 samples, three times more than
                    // the announced 64.
                    const int32 n = b % 2 ? kAnnounced * 3 + 5 : kAnnounced;
                    Block block(n);
                    block.context = context;
                    // The sync type is sent only in the first block and has to hold for the other
                    // five.
                    if (b == 0)
                        block.inChanges->add(kSyncType, {sync});
                    // For b = 1, 2, 4 and 5, the note-on sits at the largest int32 offset and the
                    // note-off at the smallest; for b = 0 and 3, the other way round. No block has
                    // either offset.
                    block.inEvents->noteOn(40, 1.0f, b % 3 ? kMax32 : kMin32);
                    // n - 1 is the last offset that exists in the block, so each block also holds
                    // one note that lies in range.
                    block.inEvents->noteOn(20, 0.5f, n - 1);
                    block.inEvents->noteOff(40, 0.5f, b % 3 ? kMin32 : kMax32);
                    p->process(block.data);
                    for (const auto& channel : block.samples)
                        for (float x : channel)
                            peak = std::isfinite(x) ? std::max(peak, double(std::fabs(x))) : inf;
                    // The host moves on as it likes, its counters wrapping.
                    context.projectTimeSamples = int64(uint64(context.projectTimeSamples) + uint64(n));
                    // The counters are added as unsigned values so the wrap is well defined in the
                    // test itself. For example, kMax - 100 plus 197 comes back as a large negative
                    // number.
                    context.continousTimeSamples = int64(uint64(context.continousTimeSamples) + uint64(n));
                    // NaN and the infinities stay what they are here, so those cases keep their
                    // spoilt musical position for all six blocks.
                    context.projectTimeMusic += n / 22050.0;
                }
                EXPECT_LT(peak, 4.0);
                ASSERT_EQ(p->setActive(0), kResultOk);
            }
        }
    }
    p->terminate();
}

} // namespace
