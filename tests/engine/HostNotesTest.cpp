#include <gtest/gtest.h>

#include <cmath>

#include "EngineRig.h"

namespace {

// What one note-on did to the engine, read back from what it does next.
struct NoteEffect {
    int32_t queued;     // events queued for MIDI In, as the keyboard display shows them
    int32_t trigger;    // pattern trigger note
    int32_t transpose;  // arpeggio transpose of the pattern's notes sent
    bool started;       // the arpeggio clock was started
    int32_t recordKeys; // keys tracked for recording, as the next recorded step shows them
};

struct NoteCase {
    SyncType sync;
    int32_t note;
    NoteEffect expected;
};

// The transposition of the first note the clock sends, the pattern's step 0 (note 13) going
// out as key 48 untransposed. No clock plays in MIDI In: 0 there.
int32_t transpositionSent(EngineRig& rig, SyncType sync)
{
    if (sync == kMidiIn)
        return 0;
    if (sync == kHostSync)
        rig.hostPlaying = true;
    else if (!rig.synth.internalClockPlaying())
        rig.synth.restartTransport();
    const size_t before = rig.noteOns().size();
    rig.render(int64_t(rig.samplesPerBeat() / 4.0) + 1, 64);
    const auto ons = rig.noteOns();
    return ons.size() > before ? ons[before].note - 48 : -1000;
}

// Keys held for recording: the next step played in HostSync with Record Pattern on is
// written with one, which no factory step holds.
int32_t recordedKeys(EngineRig& rig)
{
    rig.useSync(kHostSync);
    rig.synth.setParameter(kRecordPattern, 1.0);
    rig.hostPlaying = true;
    const Pattern before = *rig.synth.editPattern();
    rig.render(int64_t(rig.samplesPerBeat() / 2.0), 64);
    const Pattern& after = *rig.synth.editPattern();
    for (int i = 0; i < after.length; ++i)
        if (after.steps[i].note != before.steps[i].note)
            return 1;
    return 0;
}

NoteEffect effectOf(EngineRig& rig, SyncType sync)
{
    BrakmorSynth& s = rig.synth;
    NoteEffect e{};
    MidiInEvent shown[4];
    e.queued = sync == kMidiIn ? s.takeKeyboardNotes(shown, 4) : 0;
    e.trigger = s.takePatternTriggerNote();
    e.started = s.internalClockPlaying();
    e.transpose = transpositionSent(rig, sync);
    e.recordKeys = recordedKeys(rig);
    return e;
}

TEST(HostNotes, WhatANoteOnDoesInEachSyncType)
{
    const NoteCase cases[] = {
        {kMidiIn, 60, {1, -1, 0, false, 0}},   {kMidiIn, 20, {1, -1, 0, false, 0}},
        {kHostSync, 30, {0, 30, 0, false, 0}}, {kHostSync, 31, {0, 31, 0, false, 0}},
        {kHostSync, 32, {0, -1, 0, false, 1}}, {kHostSync, 60, {0, -1, 0, false, 1}},
        {kArp, 30, {0, 30, 0, false, 0}},      {kArp, 33, {0, -1, 0, false, 0}},
        {kArp, 36, {0, -1, -24, true, 0}},     {kArp, 48, {0, -1, -12, true, 0}},
        {kArp, 95, {0, -1, 35, true, 0}},      {kArp, 96, {0, -1, 0, false, 0}},
        {kInternal, 30, {0, -1, 0, false, 0}}, {kInternal, 60, {0, -1, 0, false, 0}},
        {kMidiIn, 128, {0, -1, 0, false, 0}},  {kHostSync, -1, {0, -1, 0, false, 0}},
        {kArp, 200, {0, -1, 0, false, 0}},
    };
    for (const NoteCase& c : cases) {
        EngineRig rig;
        rig.useSync(c.sync);
        rig.synth.noteOn(c.note, 100, 7);
        const NoteEffect e = effectOf(rig, c.sync);
        const std::string where = "sync " + std::to_string(c.sync) + " note " + std::to_string(c.note);
        EXPECT_EQ(e.queued, c.expected.queued) << where;
        EXPECT_EQ(e.trigger, c.expected.trigger) << where;
        EXPECT_EQ(e.transpose, c.expected.transpose) << where;
        EXPECT_EQ(e.started, c.expected.started) << where;
        EXPECT_EQ(e.recordKeys, c.expected.recordKeys) << where;
    }
}

TEST(HostNotes, MidiInQueuesBothEdgesWithOffsetAndShowsThemOnTheKeyboard)
{
    EngineRig rig;
    rig.useSync(kMidiIn);
    rig.synth.noteOn(60, 100, 17);
    rig.synth.noteOff(60, 33, 90);

    EXPECT_TRUE(rig.synth.takeKeyboardNotes());
    MidiInEvent shown[8];
    ASSERT_EQ(rig.synth.takeKeyboardNotes(shown, 8), 2);
    const MidiInEvent& on = shown[0];
    const MidiInEvent& off = shown[1];
    EXPECT_EQ(on.type, MidiInEvent::kNoteOn);
    EXPECT_EQ(on.note, 60);
    EXPECT_EQ(on.offset, 17);
    EXPECT_EQ(on.velocity, 100);
    EXPECT_EQ(off.type, MidiInEvent::kNoteOff);
    EXPECT_EQ(off.offset, 90);
    EXPECT_EQ(off.velocity, 33);
    EXPECT_EQ(rig.synth.takeKeyboardNotes(shown, 8), 0);

    // The voice plays both edges on their samples: sound from 17, the release fade of 441
    // samples from 90.
    rig.renderBlock(1024);
    const auto sounding = [&](int i) { return rig.left[size_t(i)] != 0.0f; };
    EXPECT_FALSE(sounding(16));
    EXPECT_TRUE(sounding(17));
    EXPECT_TRUE(sounding(90 + 400));
    for (int i = 90 + 441; i < 1024; ++i)
        ASSERT_FALSE(sounding(i)) << i;
}

// Pattern 0 as plain notes 1..16 so the MIDI output shows the transposition.
void plainPattern(BrakmorSynth& s)
{
    Pattern& p = *s.editPattern();
    for (int i = 0; i < 16; ++i) {
        p.setNote(i, 13);
        p.setSlide(i, false);
        p.setAccent(i, false);
    }
}

TEST(HostNotes, ArpFollowsTheNewestHeldKeyAndStopsOnTheLastRelease)
{
    EngineRig rig;
    plainPattern(rig.synth);
    rig.useSync(kArp);
    BrakmorSynth& s = rig.synth;
    s.noteOn(48, 100, 0);
    EXPECT_EQ(transpositionSent(rig, kArp), -12);
    EXPECT_TRUE(s.internalClockPlaying());
    s.noteOn(55, 100, 0);
    EXPECT_EQ(transpositionSent(rig, kArp), -5);
    s.noteOff(55, 0, 0);
    EXPECT_EQ(transpositionSent(rig, kArp), -12);
    EXPECT_TRUE(s.internalClockPlaying());
    EXPECT_FALSE(s.voiceStopping());
    s.noteOff(48, 0, 0);
    EXPECT_FALSE(s.internalClockPlaying());
    EXPECT_TRUE(s.voiceStopping());
}

TEST(HostNotes, ArpOrderSurvivesEveryKeyHeldAndRepeatedPresses)
{
    EngineRig rig;
    plainPattern(rig.synth);
    rig.useSync(kArp);
    BrakmorSynth& s = rig.synth;
    // Sixty keys held at once: a stamp built as the sum of all stamps would have
    // overflowed after about thirty.
    for (int key = 36; key <= 95; ++key)
        s.noteOn(key, 100, 0);
    for (int key = 95; key > 36; --key) {
        s.noteOff(key, 0, 0);
        ASSERT_EQ(transpositionSent(rig, kArp), key - 1 - 60) << "after releasing " << key;
    }
    // A held key pressed again becomes the newest.
    s.noteOn(50, 100, 0);
    s.noteOn(36, 100, 0);
    EXPECT_EQ(transpositionSent(rig, kArp), -24);
    s.noteOff(50, 0, 0);
    EXPECT_EQ(transpositionSent(rig, kArp), -24);
    s.noteOff(36, 0, 0);
    EXPECT_FALSE(s.internalClockPlaying());
}

TEST(HostNotes, ArpPlaysThePatternTransposedWhileKeysAreHeld)
{
    EngineRig rig;
    plainPattern(rig.synth);
    rig.useSync(kArp);
    const int step = int(rig.samplesPerBeat() / 4);
    rig.render(step * 3, 256); // nothing held: silent, no notes
    EXPECT_TRUE(rig.noteOns().empty());

    rig.synth.noteOn(55, 100, 0);
    rig.render(step, 256);
    rig.synth.noteOn(60, 100, 0);
    rig.render(step, 256);
    rig.synth.noteOff(60, 0, 0);
    rig.render(step / 2, 256);
    rig.synth.noteOff(55, 0, 0);
    rig.render(step * 4, 256);

    const auto ons = rig.noteOns();
    ASSERT_EQ(ons.size(), 3u) << toString(rig.midi);
    EXPECT_EQ(ons[0].note, 48 - 5);
    EXPECT_EQ(ons[0].sample, step * 3); // the first key restarts the pattern at once
    EXPECT_EQ(ons[1].note, 48);
    EXPECT_EQ(ons[2].note, 48 - 5);
    EXPECT_TRUE(rig.synth.voiceStopped());
}

// Host playing, Record Pattern on, keys held: the steps played are written.
struct Recorder {
    EngineRig rig;
    int step = int(rig.samplesPerBeat() / 4) + 1;

    Recorder()
    {
        plainPattern(rig.synth);
        rig.synth.setParameter(kRecordPattern, 1.0);
        rig.hostPlaying = true;
    }
    void playSteps(int count) { rig.render(int64_t(step) * count - 64, 128); }
    const PatternStep& at(int i) { return rig.synth.editPattern()->steps[size_t(i)]; }
};

TEST(PatternRecording, HeldKeysAreWrittenInPressOrderOnePerStep)
{
    Recorder r;
    r.rig.synth.noteOn(60, 70, 0);
    r.rig.synth.noteOn(64, 83, 0);
    r.rig.synth.noteOn(64, 83, 0); // pressed again while held: no second place
    r.playSteps(5);
    const int expected[5] = {25, 29, 25, 29, 25};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.at(i).note, expected[i]) << i;
        EXPECT_EQ(r.at(i).lastNote, expected[i]) << i;
        EXPECT_TRUE(r.at(i).accent) << i;
        EXPECT_FALSE(r.at(i).slide) << i;
    }
    // The recorded notes are also what the sequencer sends.
    const auto ons = r.rig.noteOns();
    ASSERT_GE(ons.size(), 4u);
    EXPECT_EQ(ons[0].note, 60);
    EXPECT_EQ(ons[1].note, 64);
}

TEST(PatternRecording, VelocityAccentsAndReleasesRenumberTheKeys)
{
    Recorder r;
    BrakmorSynth& s = r.rig.synth;
    s.noteOn(40, 90, 0);
    s.noteOn(50, 90, 0);
    s.noteOn(45, 82, 0); // the last velocity decides: 82 is not an accent
    s.noteOff(50, 0, 0); // 45 moves up to the second place
    r.playSteps(3);
    EXPECT_EQ(r.at(0).note, 5);
    EXPECT_EQ(r.at(1).note, 10);
    EXPECT_EQ(r.at(2).note, 5);
    EXPECT_FALSE(r.at(0).accent);
    EXPECT_FALSE(r.at(1).accent);
}

TEST(PatternRecording, KeyRangeEdgesWriteTheNotesTheyPlay)
{
    struct KeyCase {
        int key;
        int note;
    };
    const KeyCase cases[] = {{95, 60}, {94, 59}, {36, 1}, {35, 0}, {32, 0}, {96, 0}, {127, 0}};
    for (const KeyCase& c : cases) {
        Recorder r;
        r.rig.synth.noteOn(c.key, 100, 0);
        r.playSteps(1);
        EXPECT_EQ(r.at(0).note, c.note) << "key " << c.key;
        EXPECT_EQ(r.at(0).lastNote, c.note == 0 ? 13 : c.note) << "key " << c.key;
    }
}

TEST(PatternRecording, BendSetsAndClearsSlidesAndReleasingKeepsTheRest)
{
    Recorder r;
    BrakmorSynth& s = r.rig.synth;
    s.editPattern()->setSlide(3, true);
    s.editPattern()->setSlide(5, true);
    s.noteOn(60, 100, 0);
    s.applyPitchBend(1.0); // up
    r.playSteps(2);
    s.applyPitchBend(0.55); // back in the centre band
    r.playSteps(2);
    s.applyPitchBend(0.0); // down
    s.noteOff(60, 0, 0);   // no key: notes stay, the slide is still written
    r.playSteps(2);

    const bool slides[6] = {true, true, false, true, false, false};
    const int notes[6] = {25, 25, 25, 25, 13, 13};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.at(i).slide, slides[i]) << i;
        EXPECT_EQ(r.at(i).note, notes[i]) << i;
    }
    // With no key left the keys are counted afresh: three new ones are written from the
    // first.
    s.noteOn(40, 90, 0);
    s.noteOn(45, 90, 0);
    s.noteOn(50, 90, 0);
    r.playSteps(3);
    EXPECT_EQ(r.at(6).note, 5);
    EXPECT_EQ(r.at(7).note, 10);
    EXPECT_EQ(r.at(8).note, 15);
    EXPECT_NEAR(heardBendFactor(s), 1.0, 1e-4) << "the wheel wrote slides instead of bending";
}

TEST(PitchBend, SetsThePitchFactorOutsideRecording)
{
    struct BendCase {
        SyncType sync;
        float record;
        float range;
        double bend;
        double factor;
    };
    const BendCase cases[] = {
        {kMidiIn, 0.0f, 1.0f, 1.0, 2.0},
        {kMidiIn, 0.0f, 1.0f, 0.0, 0.5},
        {kMidiIn, 0.0f, 1.0f, 0.5, 1.0},
        {kMidiIn, 0.0f, 0.5f, 1.0, std::pow(2.0, 0.5)},
        {kMidiIn, 0.0f, 0.0f, 1.0, 1.0},
        {kMidiIn, 1.0f, 1.0f, 1.0, 2.0},   // recording only bends slides in HostSync
        {kHostSync, 1.0f, 1.0f, 1.0, 1.0}, // recording: the wheel writes slides instead
        {kHostSync, 0.0f, 1.0f, 0.75, std::pow(2.0, 0.5)},
    };
    for (const BendCase& c : cases) {
        EngineRig rig;
        rig.useSync(c.sync);
        rig.synth.setParameter(kRecordPattern, c.record);
        rig.synth.setParameter(kPitchbendRange, c.range);
        rig.synth.applyPitchBend(c.bend);
        EXPECT_NEAR(heardBendFactor(rig.synth), c.factor, 1e-4) << c.sync << " " << c.bend;
    }
}

} // namespace
