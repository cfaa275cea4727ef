#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "EngineRig.h"
#include "SignalAnalysis.h"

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
    // The key frequency the voice plays now (to 1/65536 octave).
    double hz() { return tableOscillatorHz(rig.synth); }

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
    // Whether the voice still sounds at the end of the next block.
    bool soundsOn()
    {
        renderBlocks(1);
        return out.back() != 0.0f;
    }
};

// Within the oscillator's pitch step.
void expectKey(double hz, int key)
{
    EXPECT_NEAR(hz, BrakmorSynth::noteFrequency[key - 35], BrakmorSynth::noteFrequency[key - 35] * 2e-5) << key;
}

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
    const int glide = 5512; // the default Slide Time: a step at 120 BPM
    m.synth().noteOn(48, 100, 0);
    m.renderBlocks(10);
    expectKey(m.hz(), 48);

    // No retrigger: the decay envelope runs on, the level falling on from the block before
    // the new key; the pitch moves towards 52.
    m.synth().noteOn(52, 100, 0);
    m.renderBlocks(1);
    EXPECT_LT(signal_analysis::rms(&m.out[1000], 100), signal_analysis::rms(&m.out[900], 100));
    EXPECT_GT(m.hz(), hzOfKey(48) * 1.001);
    EXPECT_LT(m.hz(), hzOfKey(52) * 0.999);
    m.renderBlocks(glide / 100 + 5);
    expectKey(m.hz(), 52);
    m.renderBlocks(20);
    expectKey(m.hz(), 52); // the glide has stopped

    m.synth().noteOn(55, 100, 0);
    m.synth().noteOff(55, 0, 50); // released before it arrives: back to 52
    m.renderBlocks(glide / 100 + 5);
    expectKey(m.hz(), 52);

    m.synth().noteOff(52, 0, 0);
    m.renderBlocks(glide / 100 + 5);
    expectKey(m.hz(), 48);
    m.renderBlocks(10);
    EXPECT_TRUE(m.soundsOn()) << "48 is still held";
}

TEST(MidiInVoice, LastReleaseFadesOutIn441Samples)
{
    MidiRig m(48000.0, 512);
    m.synth().noteOn(48, 100, 0);
    m.renderBlocks(4);
    m.synth().noteOff(48, 0, 200);
    m.renderBlocks(3);
    const size_t off = 4 * 512 + 200;
    EXPECT_EQ(m.firstSound(off + 441), -1);
    EXPECT_FALSE(m.soundsOn());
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
    // The old output is carried over and fades in 110 samples: no jump at the new start.
    const size_t start = 4 * 512 + 100;
    EXPECT_LT(std::fabs(m.out[start] - m.out[start - 1]), 0.05);
    // The new note plays on, no release under way: a second later it has not faded.
    const double early = signal_analysis::rms(&m.out[start + 110], 400);
    m.renderBlocks(86);
    EXPECT_GT(signal_analysis::rms(&m.out[m.out.size() - 512], 512), 0.1 * early);
    EXPECT_TRUE(m.soundsOn());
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
    // The velocity counts for the accent alone: a note sounds as at velocity 127 when
    // accented, as at velocity 1 when not.
    const auto played = [](float threshold, int velocity) {
        MidiRig m;
        m.synth().setParameter(kVelocityThreshold, threshold);
        m.synth().noteOn(48, velocity, 0);
        m.renderBlocks(1);
        return m.out;
    };
    for (const AccentCase& c : cases) {
        const std::vector<float> out = played(c.threshold, c.velocity);
        EXPECT_EQ(out == played(c.threshold, 127), c.accented) << c.threshold << " " << c.velocity;
        EXPECT_EQ(out == played(c.threshold, 1), !c.accented) << c.threshold << " " << c.velocity;
    }
}

TEST(MidiInVoice, CutoffRaiseBuildsTheAccentPeakOverNewNotes)
{
    // Four accented notes, each a block long with a block of release; the raise carries the
    // accent's sweep into the next note, so only the first one sounds alike without it.
    const auto accents = [](float raise) {
        MidiRig m(44100.0, 100);
        m.synth().setParameter(kCutoffRaise, raise);
        for (int k = 0; k < 4; ++k) {
            m.synth().noteOn(48, 127, 0);
            m.renderBlocks(1);
            m.synth().noteOff(48, 0, 0);
            m.renderBlocks(1);
        }
        return m.out;
    };
    const std::vector<float> raised = accents(1.0f);
    const std::vector<float> plain = accents(0.0f);
    for (int k = 0; k < 4; ++k) {
        const auto note = [k](const std::vector<float>& x) {
            return std::vector<float>(x.begin() + k * 200, x.begin() + k * 200 + 100);
        };
        EXPECT_EQ(note(raised) == note(plain), k == 0) << "note " << k;
    }
    // Legato accents start the sweep afresh: with the raise or without, they sound alike,
    // and unlike a legato note without an accent.
    const auto legato = [](float raise, int velocity) {
        MidiRig m;
        m.synth().setParameter(kCutoffRaise, raise);
        m.synth().noteOn(48, 127, 0);
        m.renderBlocks(2);
        m.synth().noteOn(50, velocity, 0);
        m.renderBlocks(1);
        return m.out;
    };
    EXPECT_EQ(legato(1.0f, 127), legato(0.0f, 127));
    EXPECT_NE(legato(1.0f, 127), legato(1.0f, 1));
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
        // The newest key held plays once its glide is over; with none held the voice has
        // faded out. Nothing is left behind for the blocks after.
        for (int settle = 0; settle < 2; ++settle) {
            m.renderBlocks(12);
            EXPECT_EQ(m.soundsOn(), !c.releasing) << c.name;
            if (c.newestKey >= 0)
                expectKey(m.hz(), c.newestKey);
        }
    }
}

TEST(MidiInQueue, OnlyTheFirst64EventsOfABlockAreKept)
{
    MidiRig m;
    for (int k = 0; k < 70; ++k)
        m.synth().noteOn(36 + k % 60, 100, k);
    m.renderBlocks(13);
    // The first from sample 0, the 64th (key 39) the newest held.
    EXPECT_EQ(m.firstSound(), 0);
    expectKey(m.hz(), 36 + 63 % 60);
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
    EXPECT_FALSE(m.soundsOn()) << "released: no key is held";
}

TEST(MidiInVoice, NotesOutsideThePlayableKeysAreSilentAndUnstamped)
{
    MidiRig m;
    m.synth().noteOn(30, 100, 0);
    m.synth().noteOn(96, 100, 10);
    m.renderBlocks(2);
    EXPECT_EQ(m.firstSound(), -1);
    // Held key 48 and a key outside: the outside key neither glides nor replaces it.
    m.synth().noteOn(48, 100, 0);
    m.synth().noteOn(100, 100, 100);
    m.renderBlocks(2);
    expectKey(m.hz(), 48);
    // None of the keys outside is held: released, 48 leaves the voice to fade out.
    m.synth().noteOff(48, 0, 0);
    m.renderBlocks(2);
    EXPECT_FALSE(m.soundsOn());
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
    EXPECT_EQ(m.firstSound(3 * 512u - 1), -1);
    // 48 is forgotten: a new key starts on its own pitch instead of gliding from 48.
    m.synth().noteOn(50, 100, 0);
    m.renderBlocks(1);
    expectKey(m.hz(), 50);
}

TEST(MidiInVoice, KeyboardNotesPlayAtTheNextBlockOnlyInMidiIn)
{
    MidiRig m;
    EXPECT_TRUE(m.synth().midiInNoteOn(48, 100));
    EXPECT_FALSE(m.synth().midiInNoteOn(200, 100));
    m.renderBlocks(1);
    EXPECT_EQ(m.firstSound(), 0);
    expectKey(m.hz(), 48);
    // The keyboard's own velocity counts on release: above 82 it accents the key glided to;
    // a queued host note-off never accents.
    const auto released = [](bool keyboard, int velocity) {
        MidiRig r;
        r.synth().midiInNoteOn(48, 1);
        r.renderBlocks(1);
        if (keyboard)
            r.synth().midiInNoteOn(52, 1);
        else
            r.synth().noteOn(52, 1, 0);
        r.renderBlocks(1);
        if (keyboard)
            r.synth().midiInNoteOff(52, velocity);
        else
            r.synth().noteOff(52, velocity, 0);
        r.renderBlocks(1);
        return r.out;
    };
    EXPECT_NE(released(true, 100), released(true, 0));
    EXPECT_EQ(released(true, 82), released(true, 0));
    EXPECT_EQ(released(false, 127), released(false, 0));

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
    // Neither held nor waiting for a later block: the voice stays silent.
    for (int b = 0; b < 4; ++b) {
        rig.renderBlock(512);
        for (float x : rig.left)
            ASSERT_EQ(x, 0.0f) << b;
    }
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
