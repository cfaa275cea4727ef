/*
 * Drives the whole synth through EngineRig and checks the MIDI it sends: when each step starts and
 * its gate closes, and how groove, fine time, accent, slide, velocity and transposition shape
 * those events. It also covers pattern switches, host jumps and starts, cycle wraps and stopping
 * under host, internal and arp clocking, and checks that the audio path does not allocate. A
 * default rig runs at 44100 Hz and 120 BPM, so a beat is 22050 samples and a step, a quarter beat,
 * is 5512.5; step k starts at sample ceil(k × 5512.5). At the middle output transposition, pattern
 * note n goes out as key n + 35, so fillRising's steps 0..15 send keys 48..63.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AllocationCounter.h"
#include "EngineRig.h"
#include "EngineProbe.h"

namespace {

// Every step a plain note, keys 48, 49, ... so each step is recognisable in the output.
void fillRising(Pattern& p, int length = 16)
{
    p.setLength(length);
    for (int i = 0; i < length; ++i) {
        p.setNote(i, 13 + i % 24);
        p.setSlide(i, false);
        p.setAccent(i, false);
    }
}

// Host sync starts when the simulated host reports playing; the internal and arp clocks start when
// the synth's transport restarts.
void startClock(EngineRig& rig, SyncType sync)
{
    rig.useSync(sync);
    if (sync == kHostSync)
        rig.hostPlaying = true;
    else
        rig.synth.restartTransport();
}

// Reference clock: the sample at which each step of a pattern starts when the position
// advances by 1/spb per sample and wraps at the pattern's end.
std::vector<int64_t> referenceStarts(double spb, int length, int count)
{
    std::vector<int64_t> out;
    double pos = 0.0;
    int step = 0;
    // pos counts beats and each step is a quarter beat. A step is emitted on the first sample
    // whose accumulated pos has reached its start, so at 22050 samples per beat step 1 lands on
    // sample 5513, the ceiling of 5512.5.
    for (int64_t j = 0; int(out.size()) < count; ++j) {
        // Reaching the pattern's end (length/4 beats, 4 for 16 steps) wraps pos and restarts the
        // step count, as a looping pattern does.
        if (pos >= length * 0.25) {
            pos = std::fmod(pos, length * 0.25);
            step = 0;
        }
        while (step < length && pos >= step * 0.25) {
            out.push_back(j);
            ++step;
        }
        // Adding 1/spb per sample accumulates rounding, so a start can land a sample off the exact
        // ceiling. The tests therefore match the engine to this sum exactly, and to the ceiling
        // only within one sample.
        pos += 1.0 / spb;
    }
    return out;
}

struct ClockCase {
    double rate;
    int block;
    SyncType sync;
};

std::string name(const ClockCase& c)
{
    const char* s = c.sync == kHostSync ? "host" : c.sync == kInternal ? "internal" : "arp";
    return std::to_string(int(c.rate)) + "/" + std::to_string(c.block) + "/" + s;
}

// 36 combinations; block 1 checks per-sample timing, and block 333 puts block edges at uneven
// places relative to the steps.
std::vector<ClockCase> allClockCases()
{
    std::vector<ClockCase> out;
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (int block : {1, 64, 333, 1024})
            for (SyncType sync : {kHostSync, kInternal, kArp})
                out.push_back({rate, block, sync});
    return out;
}

TEST(SequencerClock, StepsStartOnTheirSampleAtEveryRateBlockAndMode)
{
    for (const ClockCase& c : allClockCases()) {
        EngineRig rig(c.rate, 1024);
        fillRising(*rig.synth.editPattern());
        startClock(rig, c.sync);
        const double spb = rig.samplesPerBeat();
        // Eight beats is two passes of the 16-step pattern, hence exactly 32 onsets.
        rig.render(int64_t(8 * spb), c.block);

        const auto ons = rig.noteOns();
        const auto expected = referenceStarts(spb, 16, 32);
        ASSERT_EQ(ons.size(), 32u) << name(c);
        for (int k = 0; k < 32; ++k) {
            EXPECT_NEAR(double(ons[k].sample), std::ceil(k * spb / 4.0), 1.0) << name(c) << " step " << k;
            EXPECT_EQ(ons[k].sample, expected[k]) << name(c) << " step " << k;
            EXPECT_EQ(ons[k].note, 48 + (k % 16)) << name(c);
        }
    }
}

TEST(SequencerClock, StepOnsetsAt120BpmFollowTheQuarterBeatGrid)
{
    EngineRig rig;
    fillRising(*rig.synth.editPattern());
    startClock(rig, kInternal);
    // 88200 samples is four beats, one pass of 16 steps.
    rig.render(88200, 256);
    const auto ons = rig.noteOns();
    ASSERT_EQ(ons.size(), 16u);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(ons[k].sample, int64_t(std::ceil(k * 5512.5)));
}

TEST(SequencerClock, GrooveAndFineTimeMoveStepStarts)
{
    // Groove delays the odd step 1 by 0.09375 beat at 1 and by half that at 0.5. Fine time 0.5
    // leaves step 2 in place, while 0 and 1 move it a half step (0.125 beat) earlier or later.
    // Beats become samples at 22050 per beat.
    struct Case {
        double groove;
        double fineTime; // of step 2
        double step1Beats;
        double step2Beats;
    } cases[] = {
        {0.0, 0.5, 0.25, 0.5},         {1.0, 0.5, 0.25 + 0.09375, 0.5}, {0.5, 0.5, 0.25 + 0.046875, 0.5},
        {0.0, 1.0, 0.25, 0.5 + 0.125}, {0.0, 0.0, 0.25, 0.5 - 0.125},
    };
    for (const auto& c : cases) {
        EngineRig rig;
        fillRising(*rig.synth.editPattern());
        rig.synth.editPattern()->setFineTime(2, float(c.fineTime));
        rig.synth.setParameter(kGroove, c.groove);
        startClock(rig, kInternal);
        rig.render(44100, 64);
        const auto ons = rig.noteOns();
        ASSERT_GE(ons.size(), 3u);
        EXPECT_EQ(ons[1].sample, int64_t(std::ceil(c.step1Beats * 22050.0))) << c.groove;
        EXPECT_EQ(ons[2].sample, int64_t(std::ceil(c.step2Beats * 22050.0))) << c.fineTime;
    }
}

// Reference model of the gate: the first sample after the step start at which it closes.
int64_t expectedGateSamples(double rate, double gate, bool accented, bool nextRest)
{
    // At 44100: perStep is 5512.5 and k is 5512. The offset is −spb/10 = −2205 scaled by 2·gate −
    // 1, so gate 0.5 gives 0, gate 1 gives −2205 and gate 0 gives +2205.
    const double spb = rate * 60.0 / 120.0;
    const double perStep = spb / 4.0;
    const int k = int(perStep);
    int offset = int(float(int(spb * -0.25 * 2.0 / 5.0)) * (2.0f * float(gate) - 1.0f));
    // For an accented step the offset is raised until r + offset reaches m: 661 samples before a
    // rest, 264 otherwise. E.g. at gate 1, r = int(5512.5 / 1.9 × 0.75) = 2175, and −2205 + 2175 <
    // 264, so the offset becomes 264 − 2175 = −1911.
    if (accented) {
        const int r = int(perStep / 1.9 * 0.75);
        const int m = nextRest ? int(rate * 0.015) : int(rate * 0.006);
        if (r + offset < m)
            offset = m - r;
    }
    // Returns the smallest c with offset + k × 0.52631581 (times 0.75 when accented) > k − c; the
    // right side falls as c grows, so the loop ends. Gate 0.5 unaccented: 2901.05 > 5512 − c first
    // holds at c = 2611. Accented gate 1 gives 5248, 265 samples before step 1 at 5513.
    for (int c = 0;; ++c)
        if (double(float(offset)) + k * 0.52631581 * (1.0 - 0.25 * (accented ? 1 : 0)) > double(float(k - c)))
            return c;
}

TEST(SequencerClock, GateLengthFollowsGateAccentAndTheFollowingStep)
{
    struct Case {
        double gate;
        bool accented;
        bool nextRest;
    } cases[] = {
        {0.5, false, false}, {0.5, true, false}, {0.0, false, false}, {1.0, false, false},
        {0.0, true, false},  {1.0, true, false}, {1.0, true, true},   {0.8, true, true},
    };
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (const auto& c : cases) {
            EngineRig rig(rate);
            Pattern& p = *rig.synth.editPattern();
            fillRising(p);
            // Accenting step 0 and making step 1 a rest exercise both minimum gaps in the
            // reference.
            p.setAccent(0, c.accented);
            if (c.nextRest)
                p.setNote(1, 0);
            rig.synth.setParameter(kGate, c.gate);
            startClock(rig, kInternal);
            // One beat covers steps 0 to 3, enough for step 0's note-off at any gate.
            rig.render(int64_t(rig.samplesPerBeat()), 64);
            ASSERT_FALSE(rig.noteOffs().empty());
            const auto off = rig.noteOffs()[0];
            EXPECT_EQ(off.note, 48);
            EXPECT_EQ(off.sample, expectedGateSamples(rate, c.gate, c.accented, c.nextRest))
                << rate << " gate " << c.gate << " accent " << c.accented << " rest " << c.nextRest;
        }
    }
}

TEST(SequencerClock, AccentedStepLeavesAGapBeforeTheStepEnd)
{
    for (bool nextRest : {true, false}) {
        EngineRig rig;
        Pattern& p = *rig.synth.editPattern();
        fillRising(p);
        p.setAccent(0, true);
        if (nextRest)
            p.setNote(1, 0);
        rig.synth.setParameter(kGate, 1.0);
        startClock(rig, kInternal);
        rig.render(22050, 64);
        // 5513 is step 1's start; by the reference model the gap is 662 before a rest and 265
        // otherwise.
        const int64_t gap = 5513 - rig.noteOffs()[0].sample;
        EXPECT_GE(gap, nextRest ? int64_t(44100 * 0.015) : int64_t(44100 * 0.006)) << nextRest;
    }
}

TEST(SequencerClock, SlideTiesIntoTheNextNoteAndItsNoteOffFollowsInTheNextBlock)
{
    for (int block : {1, 64, 333, 1024}) {
        EngineRig rig;
        Pattern& p = *rig.synth.editPattern();
        fillRising(p);
        p.setSlide(0, true);
        startClock(rig, kInternal);
        rig.render(11025, block);
        // Step 0 (48) never closes its gate; its note-off comes at half a block after
        // the block in which step 1 (49) started.
        const int64_t step1 = 5513;
        // E.g. block 64: step 1 falls in the block 5504..5567, the next block starts at 5568, and
        // the note-off is expected at 5600. With block 1 it is 5514, and with block 1024 it is
        // 6656.
        const int64_t nextBlock = (step1 / block + 1) * block;
        const std::vector<MidiEventAt> expected = {
            {0, true, 48, 64},
            {step1, true, 49, 64},
            {nextBlock + block / 2, false, 48, 0},
        };
        std::vector<MidiEventAt> head(rig.midi.begin(), rig.midi.begin() + std::min<size_t>(3, rig.midi.size()));
        EXPECT_EQ(toString(head), toString(expected)) << "block " << block;
    }
}

TEST(SequencerClock, VelocitiesComeFromTheAccentParameters)
{
    // The cases fit ceil(value × 127): 0.5 gives 63.5 → 64, 0.3 gives 38.1 → 39, and 0.7 gives
    // 88.9 → 89.
    struct Case {
        double accentVel;
        double plainVel;
        int accented;
        int plain;
    } cases[] = {{1.0, 0.5, 127, 64}, {0.0, 0.0, 0, 0}, {0.3, 0.7, 39, 89}};
    for (const auto& c : cases) {
        EngineRig rig;
        Pattern& p = *rig.synth.editPattern();
        fillRising(p);
        p.setAccent(1, true);
        rig.synth.setParameter(kVelocityAccent, c.accentVel);
        rig.synth.setParameter(kVelocityNoAccent, c.plainVel);
        startClock(rig, kInternal);
        // 8000 samples hold steps 0 and 1 only; step 2 starts at 11025.
        rig.render(8000, 64);
        const auto ons = rig.noteOns();
        ASSERT_EQ(ons.size(), 2u);
        EXPECT_EQ(ons[0].velocity, c.plain);
        EXPECT_EQ(ons[1].velocity, c.accented);
    }
}

TEST(SequencerClock, OutputAndArpeggioTransposition)
{
    // Output transposition t adds ceil(48t − 24) semitones: 0 gives −24, 0.5 gives 0, 0.75 gives
    // +12 and 1 gives +24, and 24.2/48 gives ceil(0.2) = 1. With arp 60, the cases expect 95 for
    // note 13, the key pattern note 60 gives, and 1.0 adds 24 to it.
    struct Case {
        double outTranspose;
        int arp;
        int firstKey;
    } cases[] = {
        {0.5, 0, 48},
        {0.75, 0, 60},
        {0.0, 0, 24},
        {0.5, -12, 36},
        {0.5, 60, 95},
        {1.0, 60, 119},
        // A value between two semitones takes the upper one.
        {24.2 / 48.0, 0, 49},
        {24.7 / 48.0, 0, 49},
        {23.3 / 48.0, 0, 48},
        {0.1 / 48.0, 0, 25},
        {47.4 / 48.0, 0, 72},
    };
    for (const auto& c : cases) {
        EngineRig rig;
        fillRising(*rig.synth.editPattern());
        rig.synth.setParameter(kMidiOutTranspose, c.outTranspose);
        startClock(rig, kArp);
        probe(rig.synth).arpTranspose = c.arp;
        rig.render(256, 64);
        ASSERT_FALSE(rig.noteOns().empty());
        EXPECT_EQ(rig.noteOns()[0].note, c.firstKey) << c.outTranspose << " " << c.arp;
    }
}

TEST(SequencerClock, ChangingTheOutputTranspositionEndsTheSoundingNoteAsItWasSent)
{
    EngineRig rig;
    fillRising(*rig.synth.editPattern());
    startClock(rig, kInternal);
    rig.render(1024, 64);
    // Only step 0 has started. The change sends its note-off at the next block start, 1024, for
    // key 48 as it was sent, not key 60 under the new transposition.
    rig.synth.setParameter(kMidiOutTranspose, 0.75);
    rig.render(64, 64);
    const std::vector<MidiEventAt> expected = {{0, true, 48, 64}, {1024, false, 48, 0}};
    EXPECT_EQ(toString(rig.midi), toString(expected));
}

TEST(SequencerClock, ChangingTheOutputTranspositionLeavesTheSound)
{
    // The change forgets the sounding MIDI note, so the gate closes with no note-off to send.
    EngineRig plain, changed;
    // Same pattern and start in both rigs; the changed one switches transposition at block 4
    // (sample 1024), and its left channel over 64 × 256 samples must match exactly.
    std::vector<float> heard[2];
    for (EngineRig* rig : {&plain, &changed}) {
        fillRising(*rig->synth.editPattern());
        startClock(*rig, kInternal);
    }
    for (int block = 0; block < 64; ++block) {
        if (block == 4)
            changed.synth.setParameter(kMidiOutTranspose, 0.75);
        for (int i = 0; i < 2; ++i) {
            EngineRig& rig = i == 0 ? plain : changed;
            rig.renderBlock(256);
            heard[i].insert(heard[i].end(), rig.left.begin(), rig.left.begin() + 256);
        }
    }
    EXPECT_EQ(heard[0], heard[1]);
}

TEST(SequencerClock, PatternRequestsSwitchByPatternSync)
{
    // Pattern 1 plays key 95 on every step, pattern 0 never does.
    struct Case {
        double syncValue;
        int length;
        int64_t switchAt;
    } cases[] = {
        {0.0, 16, 30016},  // Free: the next sample after the request
        {0.25, 16, 33072}, // 1 Step: multiples of int(5512.5)
        {0.5, 16, 44100},  // 1 BEAT
        {0.75, 16, 88200}, // 1 BAR
        {1.0, 16, 88200},  // AUTO: the end of a 16-step pattern
        {1.0, 12, 66150},  // AUTO: the end of a 12-step pattern
    };
    for (const auto& c : cases) {
        for (SyncType sync : {kHostSync, kInternal}) {
            EngineRig rig;
            fillRising(*rig.synth.editPattern(), c.length);
            for (int i = 0; i < 16; ++i)
                rig.synth.patterns().getPattern(1)->setNote(i, 60);
            rig.synth.setParameter(kPatternSync, c.syncValue);
            startClock(rig, sync);
            // 30016 is 469 blocks of 64 and lies inside step 5 (27562.5..33075), so every sync
            // mode but Free has to wait.
            rig.render(30016, 64);
            // The value selects pattern value × 31, here 1. While playing it takes effect only at
            // the sync point, so the index is still 0 right after.
            rig.synth.setParameter(kPatternTrigger, 1.0 / 31.0);
            EXPECT_EQ(rig.synth.currentPatternIndex(), 0);
            rig.render(100000, 64);
            int64_t first = -1;
            // Pattern 0 sends keys 48..63 (48..59 for 12 steps) and pattern 1 only 95, so the
            // first 95 marks the switch.
            for (const auto& e : rig.noteOns())
                if (e.note == 95) {
                    first = e.sample;
                    break;
                }
            EXPECT_EQ(first, c.switchAt) << "sync " << c.syncValue << " length " << c.length << " mode " << sync;
            EXPECT_EQ(rig.synth.currentPatternIndex(), 1);
        }
    }
}

TEST(SequencerClock, PatternTriggerWhileStoppedSwitchesAtOnce)
{
    EngineRig rig;
    // Value 5/31 selects pattern 5; with nothing playing the index changes inside setParameter and
    // the change flag is raised.
    rig.synth.setParameter(kPatternTrigger, 5.0 / 31.0);
    EXPECT_EQ(rig.synth.currentPatternIndex(), 5);
    EXPECT_TRUE(rig.synth.takePatternChanged());
}

TEST(SequencerClock, HostJumpsRealignUnlessSmallOrDisabled)
{
    struct Case {
        int64_t jumpSamples; // added to the host position before the block
        bool nobypass;
        bool realigns;
    } cases[] = {
        {-88200, false, true}, {-6, false, false}, {6, false, false}, {7, false, true}, {-88200, true, false},
    };
    // Uninterrupted grid for 64 steps at 22050 samples per beat. The cases expect shifts of 6
    // samples either way to be absorbed and 7 to realign. A one-bar backward jump should realign
    // unless no-bypass detection is set.
    const auto grid = referenceStarts(22050.0, 16, 64);
    for (const auto& c : cases) {
        EngineRig rig;
        fillRising(*rig.synth.editPattern());
        rig.synth.setNoBypassDetect(c.nobypass);
        startClock(rig, kHostSync);
        const int block = 64;
        // A bar plus 29952 samples (118152, step 21.43), so the jump lands inside a step.
        rig.render(88200 + 29952, block);
        rig.hostSample += c.jumpSamples;
        const int64_t at = rig.renderedSamples;
        const double hostBeats = rig.hostBeats();
        rig.render(22050, block);
        MidiEventAt first{-1, true, 0, 0};
        for (const auto& e : rig.noteOns())
            if (e.sample >= at) {
                first = e;
                break;
            }
        if (c.realigns) {
            // The step under the new host position starts at once.
            EXPECT_EQ(first.sample, at) << c.jumpSamples;
            // The step under the new host position: beats within the 4-beat bar divided by a
            // quarter beat.
            EXPECT_EQ(first.note, 48 + int(std::fmod(hostBeats, 4.0) / 0.25)) << c.jumpSamples;
        } else {
            // Without realignment the next onset stays on the old grid: the first reference start
            // at or after the jump point.
            const int64_t next = *std::lower_bound(grid.begin(), grid.end(), at);
            EXPECT_EQ(first.sample, next) << c.jumpSamples << " " << c.nobypass;
        }
    }
}

// A host that starts inside a step (or is joined there by a switch to HostSync) gets that
// step at once, however far into it, and the next one on the host's grid.
TEST(SequencerClock, HostStartInsideAStepPlaysThatStepAtOnce)
{
    struct Case {
        int step;
        double into; // how far into the step the host starts, in steps
    } cases[] = {{5, 0.1}, {5, 0.45}, {5, 0.55}, {5, 0.9}, {15, 0.7}};
    for (const bool entry : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(entry ? "switch to HostSync" : "host start") + " step " + std::to_string(c.step) +
                         " + " + std::to_string(c.into));
            EngineRig rig;
            fillRising(*rig.synth.editPattern());
            // E.g. step 5 + 0.45 gives int(5.45 × 5512.5) = 30043.
            const int64_t start = int64_t((c.step + c.into) * 5512.5);
            // In the switch case the host plays one block under the internal clock first, so the
            // switch to HostSync finds the host exactly at start.
            if (entry) {
                rig.useSync(kInternal);
                rig.hostPlaying = true;
                rig.hostSample = start - 64;
                rig.render(64, 64);
                rig.useSync(kHostSync);
            } else {
                rig.useSync(kHostSync);
                rig.hostSample = start;
                rig.hostPlaying = true;
            }
            const int64_t at = rig.renderedSamples;
            rig.render(8000, 64);
            const auto ons = rig.noteOns();
            ASSERT_GE(ons.size(), 2u);
            EXPECT_EQ(ons[0].sample, at);
            EXPECT_EQ(ons[0].note, 48 + c.step);
            const int next = (c.step + 1) % 16;
            // The next onset falls on the host's grid, counted from where the host started; step
            // 15 wraps to step 0 at the bar end, 88200.
            EXPECT_NEAR(double(ons[1].sample - at), std::ceil((c.step + 1) * 5512.5 - double(start)), 1.0);
            EXPECT_EQ(ons[1].note, 48 + next);
        }
    }
}

TEST(SequencerClock, BackwardJumpRestartsThePatternAtTheHostPosition)
{
    EngineRig rig;
    fillRising(*rig.synth.editPattern());
    startClock(rig, kHostSync);
    // Two bars plus 2560 samples, so the backward jump lands inside step 1 of the third bar's
    // pass.
    rig.render(2 * 88200 + 2560, 256);
    rig.jumpTo(4.0); // back to the start of bar 2
    const int64_t at = rig.renderedSamples;
    rig.render(256, 256);
    const auto ons = rig.noteOns();
    ASSERT_FALSE(ons.empty());
    // The next step comes 5512 samples later, so the last onset in these 256 samples is the one
    // the jump caused.
    EXPECT_EQ(ons.back().sample, at);
    EXPECT_EQ(ons.back().note, 48);
}

TEST(SequencerClock, CycleWrapKeepsTheGridWithoutABurst)
{
    for (int block : {64, 333, 1024}) {
        EngineRig rig;
        fillRising(*rig.synth.editPattern());
        // A one-bar cycle matches the 16-step pattern, so each wrap to beat 0 must coincide with
        // the pattern's own wrap: 16 onsets per bar and none extra.
        rig.cycleActive = true;
        rig.cycleStart = 0.0;
        rig.cycleEnd = 4.0;
        startClock(rig, kHostSync);
        rig.render(3 * 88200, block);
        const auto ons = rig.noteOns();
        ASSERT_EQ(ons.size(), 48u) << block;
        for (size_t k = 0; k < ons.size(); ++k) {
            const int64_t bar = int64_t(k / 16);
            EXPECT_EQ(ons[k].sample, bar * 88200 + int64_t(std::ceil((k % 16) * 5512.5))) << block << " " << k;
            EXPECT_EQ(ons[k].note, 48 + int(k % 16));
        }
    }
}

TEST(SequencerClock, StopRampThenAllNotesOff)
{
    for (SyncType sync : {kInternal, kArp, kHostSync}) {
        EngineRig rig;
        Pattern& p = *rig.synth.editPattern();
        fillRising(p);
        p.setSlide(0, true); // step 0 ties, so its note still sounds when the stop comes
        p.setSlide(1, true);
        startClock(rig, sync);
        // At 6400, step 1 (key 49, from 5513) sounds, tied by its slide toward step 2, which
        // starts only at 11025.
        rig.render(6400, 64);
        if (sync == kHostSync)
            rig.hostPlaying = false;
        else
            rig.synth.stopTransport();
        rig.render(64 * 8, 64);
        EXPECT_TRUE(rig.synth.voiceStopped()) << sync;
        EXPECT_EQ(rig.synth.getParameter(kInternalPlaying), 0.0f);
        const auto offs = rig.noteOffs();
        ASSERT_FALSE(offs.empty());
        // The ramp takes 441 samples; the block after the one in which it ends ends the notes.
        EXPECT_EQ(offs.back().note, 49) << sync;
        // 6400 + 441 = 6841 lies in the block 6784..6847, so the note-off is expected at 107 × 64
        // = 6848.
        EXPECT_EQ(offs.back().sample, ((6400 + 441) / 64 + 1) * 64) << sync;
        const size_t before = rig.midi.size();
        rig.render(44100, 64);
        EXPECT_EQ(rig.midi.size(), before) << "no notes after the stop " << sync;
    }
}

TEST(MidiOutQueue, DropsThe255thEventAndFlushesWithTransposition)
{
    // Of 300 note-ons the queue keeps 254 and drops the rest. flush with transposition 1.0 adds 24
    // semitones (40 → 64) and, with allNotesOff set, leaves the queue empty.
    MidiOutQueue q;
    for (int i = 0; i < 300; ++i)
        q.noteOn(40 + i % 10, 100, i);
    EXPECT_EQ(q.write, 254);
    q.allNotesOff = 1;
    std::vector<int> notes;
    q.flush(1.0f, [&](uint8_t, int note, int, int) { notes.push_back(note); });
    EXPECT_EQ(notes.size(), 254u);
    EXPECT_EQ(notes[0], 40 + 24);
    EXPECT_EQ(q.write, 0);

    MidiOutQueue r;
    // 120 + 24 lies above the MIDI range and goes out as 127. The all-notes-off pass then sends
    // its note-off and clears the on flag of the untransposed key 120.
    r.noteOn(120, 100, 0);
    r.allNotesOff = 1;
    std::vector<std::pair<int, int>> sent;
    r.flush(1.0f, [&](uint8_t status, int note, int, int) { sent.push_back({status, note}); });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], std::make_pair(0x90, 127));
    EXPECT_EQ(sent[1], std::make_pair(0x80, 127));
    EXPECT_EQ(r.noteIsOn[120], 0);
}

TEST(SequencerClock, AudioPathDoesNotAllocate)
{
    // Each clock mode, MIDI input included, runs through groove, cycle wraps, a pattern switch,
    // randomisation and a host jump with allocation counting on.
    for (SyncType sync : {kHostSync, kInternal, kArp, kMidiIn}) {
        EngineRig rig(44100.0, 512);
        rig.countAllocations = true;
        rig.synth.setParameter(kGroove, 0.4);
        if (sync == kMidiIn)
            rig.useSync(kMidiIn);
        else
            startClock(rig, sync);
        rig.cycleActive = true;
        rig.cycleEnd = 8.0;
        rig.render(3 * 88200, 333);
        rig.synth.setParameter(kPatternTrigger, 2.0 / 31.0);
        rig.synth.requestRandomize();
        rig.render(88200, 512);
        rig.jumpTo(1.0);
        rig.render(4096, 64);
        EXPECT_EQ(rig.allocations, 0) << sync;
    }

    // A fresh synth after prepare must also accept every parameter at both ends and in between
    // without allocating.
    BrakmorSynth synth;
    synth.prepare(48000.0, 256);
    for (uint32_t id = 0; id < kNumParams; ++id)
        for (double v : {0.0, 0.3, 0.5, 0.99, 1.0})
            EXPECT_NO_ALLOCATION(synth.setParameter(id, v));
}

} // namespace
