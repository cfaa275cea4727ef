// What a hostile or careless host may do to the processor: odd set-ups, calls out of order,
// values out of range.
#include "Brakmor.h"
#include "EngineTypes.h"
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace proctest;

namespace {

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
        Block block(512);
        block.context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid |
                              ProcessContext::kProjectTimeMusicValid;
        block.context.projectTimeSamples = b * 512;
        block.context.projectTimeMusic = b * 512 / 22050.0;
        if (b == 10)
            for (const auto& [id, v] : moves)
                block.inChanges->add(id, {v});
        p.process(block.data);
        for (const auto& channel : block.samples)
            for (float v : channel)
                peak = std::isfinite(v) ? std::max(peak, double(std::fabs(v))) : std::numeric_limits<double>::infinity();
    }
    return peak;
}

TEST(ProcessorFaults, RatesOutsideAnyInterfaceAreRefusedAndChangeNothing)
{
    IPtr<Brakmor> p = makeProcessor();
    ProcessSetup good{kRealtime, kSample32, 512, 48000.0};
    ASSERT_EQ(p->setupProcessing(good), kResultOk);
    for (double rate : {0.001, 1.0, -44100.0, 0.0, 7999.0, 768001.0, 1e9, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        ProcessSetup bad{kOffline, kSample32, 64, rate};
        EXPECT_EQ(p->setupProcessing(bad), kResultFalse) << rate;
        EXPECT_EQ(p->getProcessSetup().sampleRate, 48000.0) << rate;
        EXPECT_EQ(p->getProcessSetup().maxSamplesPerBlock, 512) << rate;
        EXPECT_EQ(p->getProcessSetup().processMode, kRealtime) << rate;
    }
    for (double rate : {8000.0, 768000.0}) {
        ProcessSetup edge{kRealtime, kSample32, 512, rate};
        EXPECT_EQ(p->setupProcessing(edge), kResultOk) << rate;
    }
    // The instance plays after all that.
    ASSERT_EQ(p->setupProcessing(good), kResultOk);
    ASSERT_EQ(p->setActive(1), kResultOk);
    EXPECT_GT(playAndMeasure(*p, 100), 0.1);
    p->setActive(0);
    p->terminate();
}

TEST(ProcessorFaults, ProcessWhileInactiveWritesSilenceAndSaysSo)
{
    IPtr<Brakmor> p = makeProcessor();
    ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
    ASSERT_EQ(p->setupProcessing(setup), kResultOk);
    for (int round = 0; round < 2; ++round) {
        Block block(256);
        block.bus.silenceFlags = 0;
        EXPECT_EQ(p->process(block.data), kResultOk);
        for (const auto& channel : block.samples)
            for (float v : channel)
                ASSERT_EQ(v, 0.0f) << round;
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
    for (const double v : {1e9, -1e9}) {
        for (ParamID id = 0; id < kNumParams; ++id) {
            if (id == kSyncType || id == kRecordPattern)
                continue; // they stop the host-synced pattern this test listens to
            IPtr<Brakmor> p = makeProcessor();
            ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
            ASSERT_EQ(p->setupProcessing(setup), kResultOk);
            ASSERT_EQ(p->setActive(1), kResultOk);
            const double peak = playAndMeasure(*p, 60, {{id, v}, {kDelay, 1.0}});
            EXPECT_LT(peak, 4.0) << "id " << id << " value " << v;
            p->setActive(0);
            p->terminate();
        }
    }
}

} // namespace
