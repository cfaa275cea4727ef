/*
 * Faults the clock must ride out, each driven through its own EngineRig: a pattern cut short
 * behind the play position, bad or absurd host transports, a near-zero pattern quantum, sync and
 * transposition changes at awkward moments, huge sample counters and low rates. Most tests fill
 * the edit pattern with fillRising, choose a sync, start the transport (restartTransport or
 * hostPlaying), render, then check the note-ons collected in rig.midi. expectNoBurst is the shared
 * check that note-ons stay on the step grid and never bunch up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineRig.h"
#include "EngineProbe.h"

namespace {

// Notes rise 13, 14, ... and wrap after 24 steps, with no slides or accents, so each step gives
// its own note-on and gate closing.
void fillRising(Pattern& p, int length = 16)
{
    p.setLength(length);
    for (int i = 0; i < length; ++i) {
        p.setNote(i, 13 + i % 24);
        p.setSlide(i, false);
        p.setAccent(i, false);
    }
}

// Callers pass 5000, a little under a step of 5512.5 samples at 22050 samples per beat, so two
// note-ons fired in the same step fail here.
void expectNoBurst(const std::vector<MidiEventAt>& ons, int64_t minGap)
{
    for (size_t i = 1; i < ons.size(); ++i)
        EXPECT_GE(ons[i].sample - ons[i - 1].sample, minGap)
            << "between " << toString(ons[i - 1]) << " and " << toString(ons[i]);
}

TEST(ClockFaults, ShorteningTheLengthBehindThePositionWrapsOnce)
{
    EngineRig rig;
    fillRising(*rig.synth.editPattern());
    rig.useSync(kInternal);
    rig.synth.restartTransport();
    // 5512 * 13 = 71656 samples, just short of step 13, so the position sits in step 12 when the
    // length drops to 4.
    rig.render(5512 * 13, 64);
    rig.synth.setParameter(kNbStep, 3.0 / 64.0);
    EXPECT_EQ(rig.synth.editPattern()->length, 4);
    const int64_t changedAt = rig.renderedSamples;
    rig.render(88200, 64);
    // The step under the wrapped position starts at once (late), then the grid goes on.
    std::vector<MidiEventAt> after;
    for (const auto& e : rig.noteOns())
        if (e.sample >= changedAt)
            after.push_back(e);
    ASSERT_GE(after.size(), 16u);
    // Step 12 wraps to step 0, whose note 13 goes out as 48; step 1 follows as 49.
    EXPECT_EQ(after[0].note, 48);
    EXPECT_EQ(after[1].note, 49);
    // The first note-on is late by design, so only the ones after it must keep a full step apart.
    expectNoBurst(std::vector<MidiEventAt>(after.begin() + 1, after.end()), 5000);
}

TEST(ClockFaults, InvalidTempoKeepsTheLastValidOne)
{
    for (double bad : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EngineRig rig;
        fillRising(*rig.synth.editPattern());
        rig.useSync(kHostSync);
        rig.hostPlaying = true;
        rig.render(44100, 64);
        // The rig would overwrite this tempo before each block, hence the hand-driven loop below.
        rig.synth.hostTransport().tempo = bad;
        // The rig rewrites the tempo before each block; render by hand with the bad one.
        std::vector<MidiEventAt> sent;
        for (int b = 0; b < 100; ++b) {
            rig.synth.hostTransport().projectTime += 64;
            // 22050 samples per beat is 120 BPM at 44.1 kHz, the tempo the clock must keep using.
            rig.synth.hostTransport().musicalPosition = double(rig.synth.hostTransport().projectTime) / 22050.0;
            rig.synth.processBlock(rig.left.data(), rig.right.data(), 64);
            rig.synth.flushMidiOut([&](uint8_t status, int note, int velocity, int offset) {
                // A status whose high nibble is 0x90 is a note-on; the offset is added to the
                // block's start to give a sample from the first bad block.
                sent.push_back({b * 64 + offset, (status & 0xF0) == 0x90, note, velocity});
            });
        }
        EXPECT_DOUBLE_EQ(rig.synth.hostTempo(), 120.0) << bad;
        // Step 8 on the beat, its gate and step 9 at 22050 samples per beat.
        const std::vector<MidiEventAt> at120 = {{0, true, 56, 64}, {2611, false, 56, 0}, {5513, true, 57, 64}};
        EXPECT_EQ(toString(sent), toString(at120)) << bad;
    }
}

TEST(ClockFaults, TinyPatternQuantumDoesNotDivideByZero)
{
    EngineRig rig(22050.0);
    fillRising(*rig.synth.editPattern(), 1);
    // With a one-step pattern and a tempo of 1e9, a pattern quantum at this sync setting comes to
    // a tiny fraction of a sample.
    rig.synth.setParameter(kPatternSync, 0.25);
    rig.tempo = 1e9;
    rig.useSync(kHostSync);
    rig.hostPlaying = true;
    rig.render(256, 64);
    rig.synth.setParameter(kPatternTrigger, 1.0 / 31.0);
    rig.render(256, 64);
    // Pattern 1, asked for by the trigger at 1/31, is taken within 256 samples despite that tiny
    // quantum.
    EXPECT_EQ(rig.synth.currentPatternIndex(), 1);
}

TEST(ClockFaults, SyncTypeWithinTheSameModeChangesNothing)
{
    EngineRig rig;
    fillRising(*rig.synth.editPattern());
    // 0.34, 0.5 and 0.6 all select the same sync mode, so the later changes must neither stop the
    // clock nor start the stop ramp.
    rig.synth.setParameter(kSyncType, 0.34);
    rig.synth.restartTransport();
    rig.render(4096, 64);
    rig.synth.setParameter(kSyncType, 0.5);
    rig.synth.setParameter(kSyncType, 0.6);
    EXPECT_TRUE(rig.synth.internalClockPlaying());
    EXPECT_FALSE(rig.synth.voiceStopping());
    rig.render(44100, 64);
    // From sample 0 to 48196 at 5512.5 samples a step, steps 0 to 8 each start once: 9 note-ons,
    // none lost or repeated.
    EXPECT_EQ(rig.noteOns().size(), 9u);
    EXPECT_FLOAT_EQ(rig.synth.getParameter(kSyncType), 0.6f);
}

// A note sent above the top of the range went out as 127; its note-off goes there too.
TEST(ClockFaults, TransposedNoteOffReachesThePitchTheNoteWentOutWith)
{
    EngineRig rig;
    // By transposeOf(v) = ceil(v * 48) - 24, 1.0 gives +24 and 0.0 gives -24.
    rig.synth.setParameter(kMidiOutTranspose, 1.0);
    rig.renderBlock(64);
    // Marks two keys as sounding, as if they went out under +24.
    probe(rig.synth).midiOut.noteIsOn[120] = 1;
    probe(rig.synth).midiOut.noteIsOn[5] = 1;
    rig.synth.setParameter(kMidiOutTranspose, 0.0);
    rig.renderBlock(64);
    EXPECT_EQ(rig.synth.midiOutput().noteIsOn[120], 0);
    EXPECT_EQ(rig.synth.midiOutput().noteIsOn[5], 0);
    // Key 5 ends on 5 + 24 = 29; key 120 would be 144 and was clamped to 127, so its note-off goes
    // to 127, both at sample 64.
    const std::vector<MidiEventAt> expected = {{64, false, 5 + 48 - 24, 0}, {64, false, 127, 0}};
    EXPECT_EQ(toString(rig.midi), toString(expected));
}

TEST(ClockFaults, SampleCountersSurviveHoursOfTransport)
{
    EngineRig rig;
    fillRising(*rig.synth.editPattern());
    rig.useSync(kHostSync);
    rig.hostPlaying = true;
    // Large enough to break any sample arithmetic held in 32 bits or in float.
    rig.hostSample = int64_t(1) << 33; // about 54 hours at 44.1 kHz
    rig.render(4096, 64);
    rig.render(88200, 64);
    const auto ons = rig.noteOns();
    ASSERT_GE(ons.size(), 16u);
    expectNoBurst(std::vector<MidiEventAt>(ons.begin() + 1, ons.end()), 5000);
}

TEST(ClockAt44k, LowRatesRunTheClockAt44100AndReportHostOffsets)
{
    for (SyncType sync : {kInternal, kHostSync}) {
        EngineRig rig(11025.0, 256);
        fillRising(*rig.synth.editPattern());
        rig.useSync(sync);
        if (sync == kHostSync)
            rig.hostPlaying = true;
        else
            rig.synth.restartTransport();
        rig.render(11025 * 2, 64);
        const auto ons = rig.noteOns();
        ASSERT_EQ(ons.size(), 16u) << sync;
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(ons[k].sample, int64_t(std::ceil(k * 5512.5)) / 4) << sync << " " << k;
        for (const auto& e : rig.midi)
            EXPECT_LT(e.sample, rig.renderedSamples);
    }
}

TEST(ClockAt44k, ArpStopsAfterItsRamp)
{
    EngineRig rig(16000.0, 256);
    fillRising(*rig.synth.editPattern());
    rig.useSync(kArp);
    rig.synth.restartTransport();
    rig.render(4000, 64);
    rig.synth.stopTransport();
    rig.render(4000, 64);
    EXPECT_TRUE(rig.synth.voiceStopped());
    // After the ramp the arp is stopped, so a further second of rendering must add no MIDI.
    const size_t before = rig.midi.size();
    rig.render(32000, 64);
    EXPECT_EQ(rig.midi.size(), before);
}

} // namespace

namespace {

TEST(SequencerClockHost, PreSonusFlagRealignsAtTheNextStepAfterATempoChange)
{
    for (bool presonus : {false, true}) {
        EngineRig rig;
        fillRising(*rig.synth.editPattern());
        rig.synth.setPresonus(presonus);
        rig.useSync(kHostSync);
        rig.hostPlaying = true;
        // Stops in step 5 at 120 BPM; step 6 is due at 33075 samples, before the tempo drop
        // changes the grid.
        rig.render(30016, 64);
        rig.tempo = 100.0;
        const int64_t at = rig.renderedSamples;
        rig.render(22050, 64);
        std::vector<int> notes;
        for (const auto& e : rig.noteOns())
            if (e.sample >= at)
                notes.push_back(e.note);
        ASSERT_GE(notes.size(), 2u);
        // Step 6 (note 19, out as 54) is the first note-on after the tempo change in both modes.
        EXPECT_EQ(notes[0], 54);
        // Step 6 starts in the block at 33664, whose host position 33664 / 26460 beats lies in
        // step 5: realigned, step 6 comes again next; otherwise step 7.
        EXPECT_EQ(notes[1], presonus ? 54 : 55);
    }
}

} // namespace

namespace {

// Host transports no host should send but some do: tiny and huge tempi, positions far
// away, sample positions at the ends of their range. The clock keeps to its integers
// (the sanitized build checks every conversion) and the output stays finite.
TEST(ClockFaults, AbsurdTransportsKeepTheClockArithmeticInRange)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr int64_t kFar = std::numeric_limits<int64_t>::max();
    const struct {
        double tempo;
        double beats;
        int64_t samples;
        double rate;
    } cases[] = {
        {1e-6, 0.0, 0, 44100.0},      {1e-300, 3.0, 4096, 44100.0}, {1e300, 0.0, 0, 44100.0},
        {120.0, 1e300, 0, 44100.0},   {120.0, -1e300, 0, 44100.0},  {120.0, 2.0, kFar - 10, 44100.0},
        {120.0, 2.0, -kFar, 44100.0}, {1e-6, 1e15, kFar, 11025.0},  {kMax, kMax, 0, 11025.0},
    };
    for (const auto& c : cases) {
        for (const bool cycle : {false, true}) {
            EngineRig rig(c.rate);
            fillRising(*rig.synth.editPattern());
            rig.useSync(kHostSync);
            rig.hostPlaying = true;
            rig.render(4096, 256);
            for (int b = 0; b < 8; ++b) {
                TransportInfo& t = rig.synth.hostTransport();
                t.playing = true;
                t.tempo = c.tempo;
                t.musicalPosition = c.beats + b;
                // The sum is taken in unsigned arithmetic so that kFar plus the block offset wraps
                // instead of overflowing a signed value.
                t.projectTime = int64_t(uint64_t(c.samples) + uint64_t(b * 256));
                t.cycleActive = cycle;
                t.cycleStart = c.beats;
                // For kMax this overflows to infinity, giving the cycle an infinite end.
                t.cycleEnd = c.beats * 2 + 8;
                std::vector<float> l(256), r(256);
                rig.synth.processBlock(l.data(), r.data(), 256);
                for (float v : l)
                    ASSERT_TRUE(std::isfinite(v)) << c.tempo << " " << c.beats;
            }
            // Whatever the host sent, the tempo the synth keeps stays inside its clamp range.
            EXPECT_GE(double(rig.synth.hostTempo()), BrakmorSynth::kLowestTempo);
            EXPECT_LE(double(rig.synth.hostTempo()), BrakmorSynth::kHighestTempo);
        }
    }
}

} // namespace

namespace {

// During a slide two notes sound; moving the output transposition by their interval just
// then must still end both, each with the pitch it went out with.
TEST(ClockFaults, TranspositionMovedDuringASlideEndsEveryNote)
{
    for (const int interval : {5, -5}) {
        EngineRig rig;
        Pattern& p = *rig.synth.editPattern();
        p.setLength(4);
        // Every step slides into the next, alternating two pitches an interval apart, so during
        // each glide both notes are held.
        const int notes[4] = {20, 20 + interval, 20, 20 + interval};
        for (int i = 0; i < 4; ++i) {
            p.setNote(i, notes[i]);
            p.setSlide(i, true);
            p.setAccent(i, false);
        }
        rig.useSync(kHostSync);
        rig.hostPlaying = true;
        bool moved = false;
        // 16-sample blocks catch the short overlap; the search gives up after 32000 samples.
        for (int b = 0; b < 2000 && !moved; ++b) {
            rig.render(16, 16);
            int on = 0;
            for (uint8_t k : rig.synth.midiOutput().noteIsOn)
                on += k;
            if (on == 2) {
                // transposeOf(v) = ceil(v * 48) - 24
                rig.synth.setParameter(kMidiOutTranspose, (24.0 - interval) / 48.0);
                moved = true;
            }
        }
        ASSERT_TRUE(moved) << "no two notes sounded together";
        rig.render(4410, 64);
        // Stopping the host must end every note still held.
        rig.hostPlaying = false;
        rig.render(44100, 64);
        // Every note-on has its note-off, pitch for pitch.
        int balance[128] = {};
        for (const MidiEventAt& e : rig.midi)
            balance[e.note] += e.on ? 1 : -1;
        for (int k = 0; k < 128; ++k)
            EXPECT_EQ(balance[k], 0) << "note " << k << " interval " << interval;
    }
}

} // namespace
