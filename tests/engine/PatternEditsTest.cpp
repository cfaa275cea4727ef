/*
 * Exercises pattern editing at two levels: Pattern's own clear, transpose and randomise methods,
 * and the BrakmorSynth calls that copy, paste, shift, randomise with clock seeds and install
 * PatternMessage data. Randomisers are compared draw by draw with RefRand started from the seed
 * the code under test uses, which pins both each formula and the order in which draws are
 * consumed. PannedClock shows whether an edit makes the running clock forget its playing step. The
 * last test races installs against an audio thread so that replaced patterns are retired and freed
 * while blocks run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

#include "EngineRig.h"
#include "WinRand.h"
#include "EngineProbe.h"

namespace {

// The Windows runtime's generator, written again here as the reference.
struct RefRand {
    uint32_t x;
    explicit RefRand(uint32_t seed) : x(seed) {}
    // Advances the state and returns bits 16..30, a value in 0..32767.
    int next()
    {
        x = x * 214013u + 2531011u;
        return int((x >> 16) & 0x7FFF);
    }
    // Maps a draw onto 0..1 inclusive, where 32767 gives exactly 1.
    float unit() { return float(next()) / 32767.0f; }
};

// An engine whose clock plays its current pattern panned hard left, a few blocks into the
// first step: the right channel stays silent until the clock forgets the playing step.
struct PannedClock {
    EngineRig rig;
    BrakmorSynth& s = rig.synth;

    PannedClock()
    {
        // Every step up to kMaxSteps gets pan 0, so whichever step plays is hard left.
        for (int i = 0; i < Pattern::kMaxSteps; ++i)
            s.editPattern()->setPan(i, 0.0f);
        rig.useSync(kInternal);
        s.restartTransport();
        rig.render(1024, 64);
    }
    // The next block, still within the same step: does the right channel sound?
    bool rightSounds()
    {
        rig.renderBlock(64);
        // Only the first 64 samples of rig.right belong to the block just rendered.
        return std::any_of(rig.right.begin(), rig.right.begin() + 64, [](float x) { return x != 0.0f; });
    }
    // Renders on to the start of the next step, the right channel silent again.
    void nextStep() { rig.render(int64_t(rig.samplesPerBeat() / 4.0) + 64, 64); }
};

// A pattern with every kind of content, so that each edit shows what it touches.
Pattern mixedPattern(int length)
{
    // All 64 steps are filled before the length is set, so steps past the length still hold
    // content that edits must leave alone. Every fifth step is a rest (note 0) and the others take
    // notes 1..60; for example, step 3 gets note 22 with lastNote 13. Fine time, fine tune and pan
    // sit away from the 0.5 that the clears restore.
    Pattern p(64);
    for (int i = 0; i < 64; ++i) {
        p.setNote(i, i % 5 == 0 ? 0 : 1 + (i * 7) % 60);
        p.steps[i].lastNote = 10 + i % 40;
        p.setSlide(i, i % 3 == 0);
        p.setAccent(i, i % 4 == 0);
        p.setFineTime(i, 0.1f);
        p.setFineTune(i, 0.2f);
        p.setPan(i, 0.9f);
    }
    p.setLength(length);
    return p;
}

void expectStepsEqual(const PatternStep& a, const PatternStep& b, const std::string& what)
{
    EXPECT_EQ(a.note, b.note) << what;
    EXPECT_EQ(a.lastNote, b.lastNote) << what;
    EXPECT_EQ(a.slide, b.slide) << what;
    EXPECT_EQ(a.accent, b.accent) << what;
    // Position is compared too, so an edit that moved steps in time would be caught.
    EXPECT_EQ(a.position, b.position) << what;
    EXPECT_EQ(a.fineTime, b.fineTime) << what;
    EXPECT_EQ(a.fineTune, b.fineTune) << what;
    EXPECT_EQ(a.pan, b.pan) << what;
}

TEST(PatternEdits, ClearsTouchOnlyTheirLaneAndOnlyStepsBelowTheLength)
{
    // Each case pairs a Pattern method with a lambda that applies the expected change to one step.
    // The loop applies it only to steps below the length. Clears restore note and lastNote to 25
    // and fine time, fine tune and pan to 0.5. clearSteps only makes a step a rest and keeps its
    // lastNote.
    struct Case {
        const char* name;
        void (Pattern::*op)();
        std::function<void(PatternStep&)> expect;
    } cases[] = {
        {"clear", &Pattern::clear,
         [](PatternStep& s) {
             s.slide = s.accent = false;
             s.note = s.lastNote = 25;
             s.fineTime = s.fineTune = s.pan = 0.5;
         }},
        {"clearNotes", &Pattern::clearNotes, [](PatternStep& s) { s.note = s.lastNote = 25; }},
        {"clearSlides", &Pattern::clearSlides, [](PatternStep& s) { s.slide = false; }},
        {"clearAccents", &Pattern::clearAccents, [](PatternStep& s) { s.accent = false; }},
        {"clearFineTune", &Pattern::clearFineTune, [](PatternStep& s) { s.fineTune = 0.5; }},
        {"clearFineTime", &Pattern::clearFineTime, [](PatternStep& s) { s.fineTime = 0.5; }},
        {"clearPan", &Pattern::clearPan, [](PatternStep& s) { s.pan = 0.5; }},
        {"clearSteps", &Pattern::clearSteps, [](PatternStep& s) { s.note = 0; }},
        {"clearOctaves", &Pattern::clearOctaves,
         [](PatternStep& s) {
             // Folds a note into 25..36 and keeps its pitch class. Adding 120 keeps the operand
             // positive for notes below 25, so note 8 gives 103 % 12 + 25 = 32 and note 60 gives
             // 36. Rests stay at 0.
             if (s.note != 0)
                 s.writeNote((s.note - 25 + 120) % 12 + 25);
         }},
    };
    for (auto& c : cases) {
        Pattern before = mixedPattern(12);
        before.name = "kept";
        Pattern after = before;
        (after.*c.op)();
        // Every clear keeps the pattern's name and length.
        EXPECT_EQ(after.name, "kept");
        EXPECT_EQ(after.length, 12);
        for (int i = 0; i < 64; ++i) {
            PatternStep want = before.steps[i];
            if (i < 12)
                c.expect(want);
            expectStepsEqual(after.steps[i], want, std::string(c.name) + " step " + std::to_string(i));
        }
    }
}

TEST(PatternEdits, TransposeStopsAtTheRangeEnds)
{
    // The cases show that the whole pattern moves one semitone or not at all. A single note at 60
    // blocks an upward move for every step, and a note at 1 blocks a downward one. Rests neither
    // move nor block.
    struct Case {
        std::vector<int> notes;
        bool up;
        std::vector<int> result;
    } cases[] = {
        {{0, 10, 59}, true, {0, 11, 60}}, {{0, 10, 60}, true, {0, 10, 60}}, {{0, 2, 59}, false, {0, 1, 58}},
        {{0, 1, 30}, false, {0, 1, 30}},  {{0, 0, 0}, false, {0, 0, 0}},    {{0, 0, 0}, true, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Pattern p(3);
        for (int i = 0; i < 3; ++i)
            p.setNote(i, c.notes[i]);
        c.up ? p.transposeUp() : p.transposeDown();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p.steps[i].note, c.result[i]);
    }
}

TEST(PatternEdits, LaneRandomisersFollowTheirFormulasUnderAFixedSeed)
{
    const uint32_t seed = 4242;
    Pattern base = mixedPattern(20);

    {
        Pattern p = base;
        // win::srand seeds the generator that the randomiser reads, and RefRand starts from the
        // same seed.
        win::srand(seed);
        p.randomizeNotes();
        RefRand r(seed);
        static const float offsets[6] = {0, 4, 5, 6, 8, 11};
        for (int i = 0; i < 20; ++i) {
            // Two draws are taken for every step, rests included, so the reference stays in step
            // with the code. d runs 0..10: values 1..5 add a scale offset to a base of 12..48, and
            // any other value gives 13..37. The extremes are d = 1 with r2 = 0, giving 12 + 4 =
            // 16, and d = 5 with r2 = 32767, giving 48 + 11 = 59.
            float r1 = float(r.next()), r2 = float(r.next());
            int d = int(r1 * 10.0f / 32767.0f);
            int v = (d >= 1 && d <= 5) ? int((r2 * 3.0f / 32767.0f + 1.0f) * 12.0f + offsets[d])
                                       : int((2.0f * r2 / 32767.0f + 1.0f) * 12.0f + 1.0f);
            EXPECT_EQ(p.steps[i].note, base.steps[i].note == 0 ? 0 : v) << i;
            EXPECT_GE(v, 13);
            EXPECT_LE(v, 59);
        }
        // Step 20 lies at the length and keeps its note.
        EXPECT_EQ(p.steps[20].note, base.steps[20].note);
    }
    {
        Pattern p = base;
        win::srand(seed);
        p.randomizeSlides();
        p.randomizeAccents();
        RefRand r(seed);
        // All slide draws come before all accent draws. A slide needs more than 72 % and an accent
        // more than 64 %.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(p.steps[i].slide, r.unit() * 100.0f > 72.0f) << i;
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(p.steps[i].accent, r.unit() * 100.0f > 64.0f) << i;
    }
    {
        Pattern p = base;
        win::srand(seed);
        p.randomizeOctaves();
        RefRand r(seed);
        for (int i = 0; i < 20; ++i) {
            const int n = base.steps[i].note;
            // Rests take no draw, so the sequence advances only on notes.
            if (n == 0) {
                EXPECT_EQ(p.steps[i].note, 0);
                continue;
            }
            // b runs 0..16 and reaches 16 only on an exact draw of 1. A move that would leave
            // 1..60 keeps the old note, so note 50 with +24 stays 50.
            const int b = int(r.unit() * 16.0f);
            static const int moves[17] = {-12, -12, -12, -24, -24, -24, -48, -48, 48, 36, 36, 24, 24, 12, 12, 12, 0};
            const int moved = n + moves[b];
            EXPECT_EQ(p.steps[i].note, moved >= 1 && moved <= 60 ? moved : n) << i;
        }
    }
    {
        Pattern p = base;
        win::srand(seed);
        p.randomizeSteps();
        RefRand r(seed);
        for (int i = 0; i < 20; ++i) {
            // Each step takes one draw. Above 70 % the step becomes a rest; otherwise its note
            // returns from lastNote, which is never changed.
            const bool rest = r.unit() * 100.0f > 70.0f;
            EXPECT_EQ(p.steps[i].note, rest ? 0 : base.steps[i].lastNote) << i;
            EXPECT_EQ(p.steps[i].lastNote, base.steps[i].lastNote) << i;
        }
    }
    {
        Pattern p = base;
        win::srand(seed);
        p.randomizeFineTune();
        p.randomizeFineTime();
        p.randomizePan();
        RefRand r(seed);
        // Fine tune, fine time and pan each take 20 draws in that order and store the draw itself.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(p.steps[i].fineTune, double(r.unit()));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(p.steps[i].fineTime, double(r.unit()));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(p.steps[i].pan, double(r.unit()));
        EXPECT_EQ(p.steps[20].pan, base.steps[20].pan);
    }
}

TEST(PatternEdits, RestsOnlyPatternsStayQuietExceptRandomizeSteps)
{
    // After clearSteps every note is 0. Note and octave randomisers and transposes leave rests
    // alone, while randomizeSteps may restore notes from lastNote, which is 25 on a new pattern.
    Pattern p(16);
    p.clearSteps();
    win::srand(7);
    p.randomizeNotes();
    p.randomizeOctaves();
    p.transposeUp();
    p.transposeDown();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.steps[i].note, 0);
    p.randomizeSteps();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(p.steps[i].note == 0 || p.steps[i].note == 25);
}

TEST(EngineEdits, ClearPatternRenamesOnlyTheCurrentOne)
{
    BrakmorSynth s;
    // The trigger value 2/31 makes index 2 current. clearPattern gives it its default name and
    // flags the editor, whereas Pattern::clear alone keeps the name.
    s.setParameter(kPatternTrigger, 2.0 / 31.0);
    s.editPattern()->setName("mine");
    // This first call drains the flag, so the later check sees only what clearPattern set.
    s.takePatternChanged();
    s.clearPattern();
    EXPECT_EQ(s.editPattern()->name, "pattern 3");
    EXPECT_TRUE(s.takePatternChanged());
    s.patterns().getPattern(5)->setName("other");
    s.patterns().getPattern(5)->clear();
    EXPECT_EQ(s.patterns().getPattern(5)->name, "other");

    s.patterns().changed = false;
    // Restores every pattern's default name and note 25, and sets the bank's changed flag.
    s.clearAllPatterns();
    EXPECT_TRUE(s.patterns().changed);
    EXPECT_EQ(s.patterns().getPattern(5)->name, "pattern 6");
    EXPECT_EQ(s.patterns().getPattern(0)->steps[0].note, 25);
}

TEST(EngineEdits, CopyAndPasteCarryLengthAndStepsBelowIt)
{
    PannedClock clock;
    BrakmorSynth& s = clock.s;
    // Index -1 is the current pattern. Its step 0 holds 13, so a paste with nothing copied leaves
    // it unchanged.
    s.pastePattern(-1);
    EXPECT_EQ(s.editPattern()->steps[0].note, 13) << "paste before any copy does nothing";

    // Pattern 3 holds the mixed content at length 12, with one fine tune that float cannot hold
    // exactly. Pattern 4 has length 32 filled with note 44, so both the new length and the
    // untouched tail can be seen.
    Pattern* src = s.patterns().getPattern(3);
    *src = mixedPattern(12);
    src->steps[4].fineTune = 0.1234567890123;
    Pattern* dst = s.patterns().getPattern(4);
    dst->setLength(32);
    for (int i = 0; i < 32; ++i)
        dst->setNote(i, 44);
    dst->setName("four");
    const Pattern dstBefore = *dst;

    // The copy is made while the clock plays the current pattern, so pasting elsewhere must not
    // restart its step.
    s.copyPattern(3);
    ASSERT_FALSE(clock.rightSounds());
    s.takePatternChanged();
    s.pastePattern(4);
    EXPECT_FALSE(clock.rightSounds()) << "the playing step stays";
    EXPECT_FALSE(s.takePatternChanged()) << "the pattern shown stays";
    EXPECT_EQ(dst->name, "four") << "the copy carries no name";
    EXPECT_EQ(dst->length, 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(dst->steps[i].note, src->steps[i].note);
        EXPECT_EQ(dst->steps[i].slide, src->steps[i].slide);
        EXPECT_EQ(dst->steps[i].accent, src->steps[i].accent);
        // Fine tune and pan come back rounded through float.
        EXPECT_EQ(dst->steps[i].fineTune, double(float(src->steps[i].fineTune)));
        EXPECT_EQ(dst->steps[i].pan, double(float(src->steps[i].pan)));
    }
    for (int i = 12; i < 64; ++i)
        EXPECT_EQ(dst->steps[i].note, dstBefore.steps[i].note) << i;

    // Pasting the mixed pattern, whose pan is 0.9, into the playing pattern lets the replayed step
    // reach the right channel.
    s.pastePattern(-1);
    EXPECT_TRUE(clock.rightSounds()) << "pasting into the playing pattern forgets its playing step";
    EXPECT_TRUE(s.takePatternChanged()) << "and the editor shows it";
    // Index 99 copies nothing, so the buffer still holds pattern 3 and pattern 5 takes its length
    // of 12.
    s.copyPattern(99);
    s.pastePattern(5);
    EXPECT_EQ(s.patterns().getPattern(5)->length, 12);
}

TEST(EngineEdits, ShiftRotatesStepValuesButNotPositions)
{
    // A shift moves each step's content one place within the length and wraps at the length, while
    // positions stay with their slots; step 3's position of 0.8 would show a moved position. A
    // right shift undoes a left one, steps past the length are untouched, and at length 1 a shift
    // changes nothing.
    BrakmorSynth s;
    Pattern& p = *s.editPattern();
    p = mixedPattern(16);
    p.steps[3].position = 0.8;
    const Pattern before = p;
    s.shiftPatternLeft();
    for (int i = 0; i < 16; ++i) {
        const PatternStep& from = before.steps[(i + 1) % 16];
        EXPECT_EQ(p.steps[i].note, from.note) << i;
        EXPECT_EQ(p.steps[i].slide, from.slide) << i;
        EXPECT_EQ(p.steps[i].position, before.steps[i].position) << i;
    }
    for (int i = 16; i < 64; ++i)
        expectStepsEqual(p.steps[i], before.steps[i], "beyond " + std::to_string(i));
    s.shiftPatternRight();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p.steps[i].note, before.steps[i].note) << i;
        EXPECT_EQ(p.steps[i].accent, before.steps[i].accent) << i;
    }
    p.setLength(1);
    const Pattern one = p;
    s.shiftPatternLeft();
    expectStepsEqual(p.steps[0], one.steps[0], "length 1");
}

TEST(EngineEdits, RandomizePatternSeedsOnceFromTheClockAndHonoursTheFlags)
{
    // FixedRandom pins the clock at 1000, and the first randomisation seeds from 1001. Engine
    // randomising overwrites every step within the length, rests included, with notes 15..30; a
    // draw of 0.5 gives 15 + 7 = 22.
    FixedRandom fixed(1000);
    BrakmorSynth s;
    Pattern& p = *s.editPattern();
    p.clearSteps();
    s.setRandomFlags(kRandomNotes);
    s.randomizePattern(-1);
    RefRand r(1001);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p.steps[i].note, 15 + int(r.unit() * 15.0f)) << i;
        EXPECT_GE(p.steps[i].note, 15);
        EXPECT_LE(p.steps[i].note, 30);
    }
    // The second call continues the sequence without seeding again.
    FixedRandom::now = 5000;
    s.setRandomFlags(kRandomNotes | kRandomAccents | kRandomSlides | kRandomPan);
    s.randomizePattern(7);
    const Pattern& q = *s.patterns().getPattern(7);
    // Draws interleave per step as note, accent, slide, and the 16 pan draws follow. Accents and
    // slides compare the whole percentage with 75.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(q.steps[i].note, 15 + int(r.unit() * 15.0f)) << i;
        EXPECT_EQ(q.steps[i].accent, int(r.unit() * 100.0f) > 75) << i;
        EXPECT_EQ(q.steps[i].slide, int(r.unit() * 100.0f) > 75) << i;
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(q.steps[i].pan, double(r.unit())) << i;
}

TEST(EngineEdits, RandomizePartSeedsFromTimePlusItsCounter)
{
    FixedRandom fixed(2000);
    PannedClock clock;
    BrakmorSynth& s = clock.s;
    // Each call seeds from the fixed time plus a counter that starts at 1, so the calls use 2001,
    // 2002 and 2003. Part 0 randomises notes and part 2 accents, and each call comes right after a
    // fresh step so its effect on the playing step shows.
    for (int call = 1; call <= 3; ++call) {
        clock.nextStep();
        ASSERT_FALSE(clock.rightSounds()) << call;
        s.randomizePatternPart(call == 3 ? 2 : 0);
        RefRand r(uint32_t(2000 + call));
        const Pattern& p = *s.editPattern();
        for (int i = 0; i < 16; ++i) {
            if (call == 3)
                EXPECT_EQ(p.steps[i].accent, int(r.unit() * 100.0f) > 75);
            else
                EXPECT_EQ(p.steps[i].note, 15 + int(r.unit() * 15.0f));
        }
        EXPECT_TRUE(clock.rightSounds()) << "the playing step is forgotten";
    }
}

TEST(EngineEdits, RandomCustomRunsOnTheNextBlockOrAtOnce)
{
    FixedRandom fixed(3000);
    EngineRig rig;
    rig.synth.setRandomFlags(kRandomNotes);
    // A value of 0 only marks the randomisation as pending. Step 0 keeps its 13 until the next
    // block runs it with seed 3001, after which nothing is pending.
    rig.synth.setParameter(kRandomCustom, 0.0);
    EXPECT_EQ(rig.synth.editPattern()->steps[0].note, 13);
    rig.renderBlock(64);
    RefRand r(3001);
    EXPECT_EQ(rig.synth.editPattern()->steps[0].note, 15 + int(r.unit() * 15.0f));
    EXPECT_FALSE(rig.synth.randomizePending());

    rig.synth.editPattern()->clearSlides();
    rig.synth.setParameter(kRandomCustom, 0.5); // 2: slides
    // The slide part applies at once with no block in between, and its draws again start from
    // 3001.
    RefRand part(3001);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rig.synth.editPattern()->steps[i].slide, int(part.unit() * 100.0f) > 75);
}

PatternMessage messageOf(int index, int length, const std::string& name)
{
    // Every step gets a value that installing must handle: position 99 where steps are laid out
    // afresh, accent 7 that must read as true, and fine values that float cannot hold exactly.
    PatternMessage m;
    m.index = index;
    m.length = length;
    m.name = name;
    for (int i = 0; i < 64; ++i) {
        m.steps[i].note = 1 + i % 60;
        m.steps[i].slide = i % 2;
        m.steps[i].accent = i % 3 == 0 ? 7 : 0;
        m.steps[i].position = 99.0;
        m.steps[i].fineTune = 0.1;
        m.steps[i].fineTime = 0.7;
        m.steps[i].pan = 0.3;
    }
    return m;
}

TEST(EngineEdits, InstallPatternDataBuildsAFreshPattern)
{
    EngineRig rig;
    BrakmorSynth& s = rig.synth;
    s.setParameter(kGroove, 1.0);
    rig.renderBlock(64); // the clock has placed the steps it plays
    s.patterns().changed = false;
    // Index -1 installs into the current pattern. An empty name becomes Default, lastNote follows
    // each note, positions are reset to 0.25 per step, and steps past length 20 hold note 25.
    s.installPatternData(messageOf(-1, 20, ""));
    const Pattern& p = *s.editPattern();
    EXPECT_EQ(p.name, "Default");
    EXPECT_EQ(p.length, 20);
    EXPECT_TRUE(s.patterns().changed);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(p.steps[i].position, i * 0.25);
        EXPECT_EQ(p.steps[i].note, 1 + i);
        EXPECT_EQ(p.steps[i].lastNote, 1 + i);
        EXPECT_EQ(p.steps[i].slide, i % 2 == 1);
        EXPECT_EQ(p.steps[i].accent, i % 3 == 0);
        EXPECT_EQ(p.steps[i].fineTune, double(0.1f));
    }
    EXPECT_EQ(p.steps[20].note, 25);
    rig.renderBlock(64);
    EXPECT_EQ(p.steps[1].position, 0.25 + 0.09375) << "the next block places the steps afresh, with the groove";

    s.installPatternData(messageOf(9, 4, "nine"));
    EXPECT_EQ(s.patterns().getPattern(9)->name, "nine");
    // Index 64 is outside the bank and is ignored.
    s.installPatternData(messageOf(64, 4, "nowhere"));
    // Each of these lengths is refused, leaving the current length at 20.
    for (int len : {0, 65, -3, 1 << 30}) {
        s.installPatternData(messageOf(-1, len, "bad"));
        EXPECT_EQ(s.editPattern()->length, 20) << len;
    }
}

TEST(EngineEdits, InstalledPatternPlaysFromTheNextBlockWithGroove)
{
    EngineRig rig;
    rig.synth.setParameter(kGroove, 1.0);
    rig.useSync(kInternal);
    rig.synth.restartTransport();
    rig.render(2048, 64);
    rig.synth.installPatternData(messageOf(-1, 16, "new"));
    rig.render(22050, 64);
    const auto ons = rig.noteOns();
    ASSERT_GE(ons.size(), 2u);
    EXPECT_EQ(ons[1].note, 36 + 1) << "step 1 of the new pattern";
    // Step 1 plays at beat 0.25, plus the groove shift of 0.09375, plus fine time (0.7 - 0.5) ·
    // 0.25 = 0.05. At 22050 samples per beat that is about 0.44375 · 22050 = 9784.7, so the
    // note-on lands on sample 9785.
    const double fineTime = (double(0.7f) - 0.5) * 0.25;
    EXPECT_EQ(ons[1].sample, int64_t(std::ceil((0.25 + 0.09375 + fineTime) * 22050.0)));
}

TEST(EngineEdits, ReplacedPatternsOutliveBlocksThatMayReadThem)
{
    BrakmorSynth synth;
    synth.prepare(44100.0, 64);
    synth.setParameter(kSyncType, 1.0 / 3.0);
    synth.restartTransport();
    std::atomic<bool> done{false};
    // The audio thread renders nonstop while 2000 installs of lengths 1..64 each retire a pattern,
    // and freeRetiredPatterns runs after every install. Once the thread has joined, the probe's
    // counts of started and finished blocks must agree.
    std::thread audio([&] {
        float l[64], r[64];
        while (!done.load())
            synth.processBlock(l, r, 64);
    });
    for (int i = 0; i < 2000; ++i) {
        synth.installPatternData(messageOf(-1, 1 + i % 64, "p"));
        synth.freeRetiredPatterns();
    }
    done = true;
    audio.join();
    synth.freeRetiredPatterns();
    EXPECT_EQ(probe(std::as_const(synth)).blocksStarted.load(), probe(std::as_const(synth)).blocksFinished.load());
}

} // namespace
