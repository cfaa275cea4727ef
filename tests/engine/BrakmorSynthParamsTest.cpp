#include <gtest/gtest.h>

#include <cmath>

#include "BrakmorSynth.h"
#include "EngineProbe.h"

namespace {

struct Default {
    uint32_t id;
    float value;
};

TEST(BrakmorSynthDefaults, EveryParameterStartsAtItsDocumentedValue)
{
    BrakmorSynth s;
    const Default table[] = {
        {kVolume, 1.0f},
        {kWaveform, 0.0f},
        {kTuning, 0.5f},
        {kCutOff, 0.09375f},
        {kResonance, 0.919375f},
        {kEnvMod, 0.170625f},
        {kDecay, 0.9f},
        {kAccent, 0.304375f},
        {kGate, 0.5f},
        {kGroove, 0.0f},
        {kNbStep, 15.0f / 63.0f},
        {kPatternSync, 1.0f},
        {kSlideTime, 0.0f},
        {13, 1.0f},
        {kPatternTrigger, 0.0f},
        {kDelay, 0.0f},
        {kDelaySync, 1.0f},
        {kDelayPingPong, 0.0f},
        {kDelayTime, 0.5f},
        {kDelayVolume, 0.3f},
        {kDelayFeedback, 0.3f},
        {kDelayTune, 0.5f},
        {kDisto, 0.0f},
        {kDistoSelect, 0.0f},
        {kDistoParam1, 0.0f},
        {kDistoParam2, 0.5f},
        {kSyncType, 0.0f},
        {kInternalTempo, 80.0f / 260.0f},
        {kRecordPattern, 0.0f},
        {kRandomCustom, 0.0f},
        {kHostPlaying, 0.0f},
        {kInternalPlaying, 0.0f},
        {kHostTempo, 120.0f / 2000.0f},
        {kPitchBend, 0.0f},
        {kLegacy, 0.0f},
        {kVelocityThreshold, 0.6725f},
        {kMidiOutTranspose, 0.5f},
        {kVelocityAccent, 1.0f},
        {kVelocityNoAccent, 0.5f},
        {kCutoffRaise, 1.0f},
        {kMidiAssign, 0.0f},
        {kPitchbendRange, 1.0f},
    };
    for (const auto& d : table)
        EXPECT_FLOAT_EQ(s.getParameter(d.id), d.value) << "id " << d.id;
    EXPECT_EQ(probe(s).syncType, kHostSync);
    EXPECT_EQ(probe(s).patternSync, kSyncAuto);
    EXPECT_DOUBLE_EQ(probe(s).quantum, 1.0);
    EXPECT_EQ(probe(s).glideLength, 5512);
    EXPECT_EQ(s.getRandomFlags(), 7);
    EXPECT_TRUE(s.voiceStopped());
    EXPECT_EQ(s.lastMidiOutNote(), -1);
}

TEST(BrakmorSynthDefaults, FactoryPatternIsInPatternZero)
{
    BrakmorSynth s;
    const int notes[16] = {13, 15, 15, 14, 12, 16, 15, 14, 16, 13, 8, 16, 12, 16, 18, 12};
    const Pattern* p = s.patterns().getPattern(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->length, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p->steps[i].note, notes[i]);
        EXPECT_EQ(p->steps[i].lastNote, notes[i]);
        EXPECT_EQ(p->steps[i].slide, i == 1 || i == 4 || i == 9 || i == 14) << i;
        EXPECT_EQ(p->steps[i].accent, i == 1 || i == 3 || i == 10 || i == 11 || i == 15) << i;
    }
    EXPECT_EQ(s.patterns().getPattern(1)->steps[0].note, 25);
}

TEST(BrakmorSynthParams, StoredValuesRoundTrip)
{
    BrakmorSynth s;
    const uint32_t stored[] = {
        kVolume,           kTuning,      kCutOff,        kResonance,         kEnvMod,           kDecay,
        kAccent,           kGate,        kGroove,        kPatternSync,       kSlideTime,        kDelaySync,
        kDelayTime,        kDelayVolume, kDelayFeedback, kDelayTune,         kDistoSelect,      kDistoParam1,
        kDistoParam2,      kSyncType,    kLegacy,        kVelocityThreshold, kMidiOutTranspose, kVelocityAccent,
        kVelocityNoAccent, kCutoffRaise, kMidiAssign,    kPitchbendRange};
    for (uint32_t id : stored) {
        s.setParameter(id, 0.625);
        EXPECT_FLOAT_EQ(s.getParameter(id), 0.625f) << "id " << id;
    }
}

TEST(BrakmorSynthParams, ConvertedValuesRoundTrip)
{
    BrakmorSynth s;
    struct Case {
        uint32_t id;
        double in;
        float out;
    } cases[] = {
        {kWaveform, 0.7, 1.0f},
        {kWaveform, 0.2, 0.0f},
        {kNbStep, 1.0, 1.0f},
        {kNbStep, 0.0, 0.0f},
        {kNbStep, 0.5, 32.0f / 63.0f},
        {kPatternTrigger, 1.0, 1.0f},
        {kPatternTrigger, 3.0 / 31.0, 3.0f / 31.0f},
        {kDelay, 0.5, 1.0f},
        {kDelay, 0.49, 0.0f},
        {kDelayPingPong, 0.9, 1.0f},
        {kDisto, 0.6, 1.0f},
        {kInternalTempo, 0.5, 0.5f},
        {kRecordPattern, 0.8, 1.0f},
        {kRecordPattern, 0.1, 0.0f},
        {13, 0.0, 1.0f},
        {kHostPlaying, 1.0, 0.0f},
        {kRandomCustom, 0.9, 0.0f},
        {kPitchBend, 0.7, 0.0f},
    };
    for (const auto& c : cases) {
        s.setParameter(c.id, c.in);
        EXPECT_FLOAT_EQ(s.getParameter(c.id), c.out) << "id " << c.id << " in " << c.in;
    }
}

TEST(BrakmorSynthParams, PatternTriggerIndexIsComputedInSinglePrecision)
{
    for (int k = 0; k < 32; ++k) {
        BrakmorSynth s;
        s.setParameter(kPatternTrigger, double(float(k) / 31.0f));
        EXPECT_EQ(s.currentPatternIndex(), k);
    }
    BrakmorSynth s;
    s.setParameter(kPatternTrigger, 33.0 / 31.0);
    EXPECT_EQ(s.currentPatternIndex(), 0);
    s.setParameter(kPatternTrigger, std::nan(""));
    EXPECT_EQ(s.currentPatternIndex(), 0);
}

TEST(BrakmorSynthParams, OutOfRangeValuesNeverIndexOutside)
{
    BrakmorSynth s;
    const double odd[] = {-1.0, 2.0, 1e30, -1e30, std::nan(""), INFINITY};
    for (double v : odd)
        for (uint32_t id = 0; id < 45; ++id)
            s.setParameter(id, v);
    EXPECT_GE(probe(s).distoType, 0);
    EXPECT_LE(probe(s).distoType, kBitReducer);
    EXPECT_GE(probe(s).syncType, 0);
    EXPECT_LE(probe(s).syncType, kArp);
    const Pattern* p = s.editPattern();
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->length, 1);
    EXPECT_LE(p->length, 64);
    EXPECT_TRUE(std::isfinite(double(probe(s).internalTempo)));
    EXPECT_GT(double(probe(s).internalTempo), 0.0);
}

TEST(BrakmorSynthParams, DistoSelectMapsToFiveUnits)
{
    BrakmorSynth s;
    struct Case {
        double x;
        int type;
    } cases[] = {{0.0, kOverdrive}, {0.25, kClipInferno}, {0.5, kHotValve}, {0.75, kUltracrunch}, {1.0, kBitReducer}};
    for (const auto& c : cases) {
        s.setParameter(kDistoSelect, c.x);
        EXPECT_EQ(probe(s).distoType, c.type);
    }
}

} // namespace

namespace {

// Files may carry values outside 0..1 (a scaled distortion model, an old sound line with
// any number): every one leaves the output finite and bounded.
TEST(BrakmorSynthBounds, ValuesFromFilesKeepTheOutputFiniteAndBounded)
{
    const uint32_t ids[] = {kVolume,        kTuning,      kCutOff,    kResonance,   kEnvMod,
                            kDecay,         kAccent,      kWaveform,  kDistoSelect, kDistoParam1,
                            kDistoParam2,   kGate,        kGroove,    kSlideTime,   kInternalTempo,
                            kDelayFeedback, kDelayVolume, kDelayTime, kRandomCustom};
    for (const double v : {1.125, 1e9, -1e9, 1e300}) {
        for (const uint32_t id : ids) {
            BrakmorSynth s;
            s.prepare(44100.0, 256);
            s.setParameter(kDisto, 1.0);
            s.setParameter(kDelay, 1.0);
            s.setParameter(kSyncType, 1.0 / 3); // the internal clock
            s.restartTransport();
            s.setParameter(id, v);
            std::vector<float> l(256), r(256);
            double peak = 0.0;
            for (int b = 0; b < 150; ++b) {
                s.processBlock(l.data(), r.data(), 256);
                for (float x : l) {
                    ASSERT_TRUE(std::isfinite(x)) << id << " " << v;
                    peak = std::max(peak, double(std::fabs(x)));
                }
            }
            EXPECT_LT(peak, 4.0) << id << " " << v;
        }
    }
}

} // namespace
