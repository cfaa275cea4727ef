#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "EngineRig.h"
#include "SignalAnalysis.h"
#include "EngineProbe.h"

namespace {

// An engine in MIDI In that renders blocks of a fixed size and keeps the left channel.
struct MidiRig {
    EngineRig rig;
    int block;
    std::vector<float> out;

    explicit MidiRig(double rate = 44100.0, int blockSize = 512) : rig(rate, 1024), block(blockSize)
    {
        rig.useSync(kMidiIn);
    }
    BrakmorSynth& synth() { return rig.synth; }
    MidiInVoice& voice() { return probe(rig.synth).midiVoice; }

    void renderBlocks(int count)
    {
        for (int b = 0; b < count; ++b) {
            rig.renderBlock(block);
            out.insert(out.end(), rig.left.begin(), rig.left.begin() + block);
        }
    }
    // Index of the first sample that is not exactly 0, from `from`, or -1.
    long firstSound(size_t from = 0) const
    {
        for (size_t i = from; i < out.size(); ++i)
            if (out[i] != 0.0f)
                return long(i);
        return -1;
    }
};

double hzOfKey(int key)
{
    return BrakmorSynth::noteFrequency[key - 35];
}

TEST(MidiInVoice, NotesStartOnTheirSampleOffsetAtEveryRate)
{
    struct StartCase {
        double rate;
        int block;
        int offset;
    };
    const StartCase cases[] = {
        {44100.0, 512, 0},    {44100.0, 512, 1}, {44100.0, 512, 137}, {44100.0, 512, 511}, {48000.0, 64, 33},
        {96000.0, 1000, 999}, {44100.0, 1, 0},   {11025.0, 256, 10},  {16000.0, 256, 101},
    };
    for (const StartCase& c : cases) {
        MidiRig m(c.rate, c.block);
        m.renderBlocks(2);
        EXPECT_EQ(m.firstSound(), -1) << c.rate;
        m.synth().noteOn(48, 100, c.offset);
        m.renderBlocks(2);
        EXPECT_EQ(m.firstSound(), 2 * c.block + c.offset) << c.rate << " Hz, offset " << c.offset;
    }
}

TEST(MidiInVoice, SoundsAQuarterOfTheNoteTableFrequency)
{
    for (double rate : {44100.0, 96000.0, 11025.0}) {
        MidiRig m(rate, 512);
        m.synth().noteOn(60, 100, 0);
        m.renderBlocks(int(rate / 512));
        const std::vector<float> tail(m.out.begin() + long(rate / 4), m.out.end());
        const double f = signal_analysis::peakFrequency(tail, rate, 20.0, 200.0);
        EXPECT_NEAR(f, hzOfKey(60) / 4.0, 0.5) << rate;
    }
}

TEST(MidiInVoice, LegatoGlidesToTheNewKeyAndBackToTheNewestHeld)
{
    MidiRig m(44100.0, 100);
    const int glide = probe(m.synth()).glideLength;
    ASSERT_EQ(glide, 5512);
    m.synth().noteOn(48, 100, 0);
    m.renderBlocks(10);
    EXPECT_DOUBLE_EQ(probe(m.synth()).frequency, hzOfKey(48));
    const double decayBefore = probe(m.synth()).voiceEnv.decayEnv;

    m.synth().noteOn(52, 100, 0);
    m.renderBlocks(1);
    // No retrigger: the decay envelope runs on; the pitch moves towards 52.
    EXPECT_LT(probe(m.synth()).voiceEnv.decayEnv, decayBefore);
    EXPECT_GT(probe(m.synth()).frequency, hzOfKey(48));
    EXPECT_LT(probe(m.synth()).frequency, hzOfKey(52));
    m.renderBlocks(glide / 100 + 5);
    EXPECT_NEAR(probe(m.synth()).frequency, hzOfKey(52), hzOfKey(52) * 1e-6);
    EXPECT_DOUBLE_EQ(probe(m.synth()).glideFactor, 1.0);

    m.synth().noteOn(55, 100, 0);
    m.synth().noteOff(55, 0, 50); // released before it arrives: back to 52
    m.renderBlocks(glide / 100 + 5);
    EXPECT_NEAR(probe(m.synth()).frequency, hzOfKey(52), hzOfKey(52) * 1e-6);

    m.synth().noteOff(52, 0, 0);
    m.renderBlocks(glide / 100 + 5);
    EXPECT_NEAR(probe(m.synth()).frequency, hzOfKey(48), hzOfKey(48) * 1e-6);
    EXPECT_EQ(m.voice().playing, 1);
    EXPECT_EQ(m.voice().releasing, 0);
}

TEST(MidiInVoice, LastReleaseFadesOutIn441Samples)
{
    MidiRig m(48000.0, 512);
    m.synth().noteOn(48, 100, 0);
    m.renderBlocks(4);
    m.synth().noteOff(48, 0, 200);
    m.renderBlocks(3);
    const size_t off = 4 * 512 + 200;
    EXPECT_EQ(m.voice().playing, 0);
    EXPECT_EQ(m.firstSound(off + 441), -1);
    // The fade is linear in gain: the level just before the end is a small part of the
    // level at the release.
    const double early = signal_analysis::peakAbs(&m.out[off - 200], 200);
    const double late = signal_analysis::peakAbs(&m.out[off + 400], 40);
    EXPECT_GT(early, 0.01);
    EXPECT_GT(late, 0.0);
    EXPECT_LT(late, early * 0.15);
}

TEST(MidiInVoice, NewNoteDuringTheReleaseRestartsWithoutAClick)
{
    MidiRig m(44100.0, 512);
    m.synth().noteOn(48, 100, 0);
    m.renderBlocks(4);
    m.synth().noteOff(48, 0, 0);
    m.synth().noteOn(60, 100, 100);
    m.renderBlocks(1);
    EXPECT_EQ(m.voice().playing, 1);
    EXPECT_EQ(m.voice().releasing, 0);
    EXPECT_DOUBLE_EQ(m.voice().releaseGain, 1.0);
    // The old output is carried over and fades in 110 samples: no jump at the new start.
    const size_t start = 4 * 512 + 100;
    EXPECT_LT(std::fabs(m.out[start] - m.out[start - 1]), 0.05);
    EXPECT_EQ(m.voice().declickOffset, 0.0f);
}

TEST(MidiInVoice, VelocityAboveTheThresholdAccents)
{
    struct AccentCase {
        float threshold;
        int velocity;
        bool accented;
    };
    const AccentCase cases[] = {
        {0.6725f, 83, true}, {0.6725f, 82, false}, {0.0f, 11, true},
        {0.0f, 10, false},   {1.0f, 118, true},    {1.0f, 117, false},
    };
    for (const AccentCase& c : cases) {
        MidiRig m;
        m.synth().setParameter(kVelocityThreshold, c.threshold);
        m.synth().noteOn(48, c.velocity, 0);
        m.renderBlocks(1);
        EXPECT_EQ(probe(m.synth()).accentEnv.boost > 0.5, c.accented) << c.threshold << " " << c.velocity;
    }
}

TEST(MidiInVoice, CutoffRaiseBuildsTheAccentPeakOverNewNotes)
{
    for (float raise : {1.0f, 0.0f}) {
        MidiRig m(44100.0, 100);
        m.synth().setParameter(kCutoffRaise, raise);
        double peak = 0.0;
        for (int k = 0; k < 4; ++k) {
            m.synth().noteOn(48, 127, 0);
            m.renderBlocks(1);
            peak = std::max(peak, probe(m.synth()).accentEnv.peak);
            m.synth().noteOff(48, 0, 0);
            m.renderBlocks(1);
        }
        if (raise != 0.0f) {
            EXPECT_GT(peak, 2.1);
            EXPECT_LE(peak, 5.0);
        } else {
            EXPECT_LE(peak, 2.0);
        }
    }
    // Legato accents start the sweep afresh at a peak of 2.
    MidiRig m;
    m.synth().noteOn(48, 127, 0);
    m.renderBlocks(2);
    m.synth().noteOn(50, 127, 0);
    m.renderBlocks(1);
    EXPECT_LT(probe(m.synth()).accentEnv.peak, 2.0);
    EXPECT_GT(probe(m.synth()).accentEnv.peak, 1.5);
}

// Each script is one block of host events; after it, which keys the voice holds and
// whether it plays must match, whatever the order or count of the events.
struct QueueCase {
    const char* name;
    std::vector<MidiInEvent> events;
    int newestKey; // -1: no key held
    bool releasing;
};

MidiInEvent on(int key, int offset)
{
    return {MidiInEvent::kNoteOn, key, offset, 100};
}

MidiInEvent off(int key, int offset)
{
    return {MidiInEvent::kNoteOff, key, offset, 0};
}

std::vector<MidiInEvent> pairs(int count)
{
    std::vector<MidiInEvent> out;
    for (int k = 0; k < count; ++k) {
        out.push_back(on(40 + k % 40, k * 7));
        out.push_back(off(40 + k % 40, k * 7 + 3));
    }
    return out;
}

TEST(MidiInQueue, NoEventIsStuckOrLostWhateverTheScript)
{
    std::vector<MidiInEvent> seventy = pairs(35);
    std::vector<MidiInEvent> heldAfterDrop = pairs(31);
    heldAfterDrop.push_back(on(60, 300));
    heldAfterDrop.push_back(on(62, 301));
    for (int k = 0; k < 6; ++k)
        heldAfterDrop.push_back(off(62, 400)); // beyond the 64 slots, still played
    heldAfterDrop.push_back(on(64, 401));      // a note-on beyond them is dropped
    const QueueCase cases[] = {
        {"seventy events", seventy, -1, true},
        {"overflow keeps every note-off", heldAfterDrop, 60, false},
        {"unsorted", {on(48, 300), off(48, 100), on(52, 200)}, 52, false},
        {"past the block", {on(48, 900), on(50, 5000)}, 50, false},
        {"negative offset", {on(48, -5), off(48, -1)}, -1, true},
        {"off before on", {off(48, 10), on(48, 20)}, 48, false},
    };
    for (const QueueCase& c : cases) {
        MidiRig m(44100.0, 512);
        m.renderBlocks(1);
        for (const MidiInEvent& e : c.events)
            e.type == MidiInEvent::kNoteOn ? m.synth().noteOn(e.note, e.velocity, e.offset)
                                           : m.synth().noteOff(e.note, e.velocity, e.offset);
        m.renderBlocks(1);
        EXPECT_EQ(m.voice().held.newest(), c.newestKey) << c.name;
        EXPECT_EQ(m.voice().releasing != 0 || m.voice().playing == 0, c.releasing) << c.name;
        EXPECT_EQ(probe(m.synth()).midiIn.count, 0) << c.name;
        // Nothing is left behind for the next block.
        m.renderBlocks(1);
        EXPECT_EQ(m.voice().held.newest(), c.newestKey) << c.name;
    }
}

TEST(MidiInQueue, OnlyTheFirst64EventsOfABlockAreKept)
{
    MidiRig m;
    for (int k = 0; k < 70; ++k)
        m.synth().noteOn(36 + k % 60, 100, k);
    EXPECT_EQ(probe(m.synth()).midiIn.count, 64);
    EXPECT_EQ(probe(m.synth()).midiIn.events[0].note, 36);
    EXPECT_EQ(probe(m.synth()).midiIn.events[0].offset, 0);
}

TEST(MidiInVoice, PlaysWhileTheHostPositionIsNegative)
{
    MidiRig m(44100.0, 512);
    m.rig.hostPlaying = true;
    m.rig.hostSample = -44100 * 2; // a count-in before bar 1
    m.synth().noteOn(48, 100, 64);
    m.renderBlocks(1);
    EXPECT_EQ(m.firstSound(), 64);
    m.synth().noteOff(48, 0, 0);
    m.renderBlocks(2);
    EXPECT_LT(m.synth().hostTransport().musicalPosition, 0.0);
    EXPECT_EQ(m.voice().playing, 0);
    EXPECT_EQ(m.voice().held.anyHeld(), false);
}

TEST(MidiInVoice, NotesOutsideThePlayableKeysAreSilentAndUnstamped)
{
    MidiRig m;
    m.synth().noteOn(30, 100, 0);
    m.synth().noteOn(96, 100, 10);
    m.renderBlocks(2);
    EXPECT_EQ(m.firstSound(), -1);
    EXPECT_FALSE(m.voice().held.anyHeld());
    // Held key 48 and a key outside: the outside key neither glides nor replaces it.
    m.synth().noteOn(48, 100, 0);
    m.synth().noteOn(100, 100, 100);
    m.renderBlocks(2);
    EXPECT_EQ(m.voice().held.newest(), 48);
    EXPECT_DOUBLE_EQ(probe(m.synth()).frequency, hzOfKey(48));
}

TEST(MidiInVoice, ReturningToMidiInForgetsTheHeldKeys)
{
    MidiRig m;
    m.synth().noteOn(48, 100, 0);
    m.renderBlocks(1);
    m.rig.useSync(kArp);
    m.renderBlocks(1);
    m.rig.useSync(kMidiIn);
    m.renderBlocks(1);
    EXPECT_FALSE(m.voice().held.anyHeld());
    EXPECT_EQ(m.voice().playing, 0);
    EXPECT_EQ(m.firstSound(3 * 512u - 1), -1);
}

TEST(MidiInVoice, KeyboardNotesPlayAtTheNextBlockOnlyInMidiIn)
{
    MidiRig m;
    EXPECT_TRUE(m.synth().midiInNoteOn(48, 100));
    EXPECT_FALSE(m.synth().midiInNoteOn(200, 100));
    EXPECT_FALSE(m.voice().held.anyHeld()); // not before the audio thread takes it
    m.renderBlocks(1);
    EXPECT_EQ(m.firstSound(), 0);
    EXPECT_EQ(m.voice().held.newest(), 48);
    // The keyboard's own velocity counts on release: above 82 it accents the key glided to.
    m.synth().midiInNoteOn(52, 100);
    m.renderBlocks(1);
    probe(m.synth()).accentEnv.boost = 0.0;
    m.synth().midiInNoteOff(52, 100);
    m.renderBlocks(1);
    EXPECT_GT(probe(m.synth()).accentEnv.boost, 0.5);
    // A queued host note-off never accents.
    m.synth().noteOn(52, 100, 0);
    m.renderBlocks(1);
    probe(m.synth()).accentEnv.boost = 0.0;
    m.synth().noteOff(52, 127, 0);
    m.renderBlocks(1);
    EXPECT_LT(probe(m.synth()).accentEnv.boost, 0.5);

    m.rig.useSync(kHostSync);
    EXPECT_FALSE(m.synth().midiInNoteOn(60, 100));
}

TEST(MidiInVoice, KeyboardNotesPressedDuringTheStopRampAreDropped)
{
    EngineRig rig;
    rig.useSync(kInternal);
    rig.synth.restartTransport();
    rig.render(4096, 512);
    rig.useSync(kMidiIn); // the sequencer voice ramps out first
    EXPECT_TRUE(rig.synth.midiInNoteOn(48, 100));
    rig.renderBlock(64);
    EXPECT_FALSE(rig.synth.voiceStopped());
    rig.render(2048, 512);
    EXPECT_FALSE(probe(rig.synth).midiVoice.held.anyHeld());
    EXPECT_TRUE(probe(rig.synth).uiNotes.empty());
}

TEST(MidiInVoice, RenderingNotesAllocatesNothing)
{
    for (double rate : {44100.0, 11025.0}) {
        MidiRig m(rate, 512);
        m.rig.countAllocations = true;
        for (int k = 0; k < 20; ++k) {
            EXPECT_NO_ALLOCATION(m.synth().noteOn(40 + k, 100 + k % 20, k * 13));
            EXPECT_NO_ALLOCATION(m.synth().midiInNoteOn(60 + k, 90));
            m.renderBlocks(1);
            EXPECT_NO_ALLOCATION(m.synth().noteOff(40 + k, 0, 200));
            EXPECT_NO_ALLOCATION(m.synth().midiInNoteOff(60 + k, 90));
            EXPECT_NO_ALLOCATION(m.synth().applyPitchBend(0.25 + k * 0.02));
            m.renderBlocks(1);
        }
        EXPECT_EQ(m.rig.allocations, 0) << rate;
    }
}

} // namespace
