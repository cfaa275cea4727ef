/*
 * Edits the steps of a sequencer pattern and keeps a fixed bank of patterns whose slots can be
 * swapped while another thread reads them. Each single-step accessor checks the index against the
 * pattern's current length, not the 64-entry array. The bulk clear, randomize and transpose
 * operations touch only the first length steps. Note changes through writeNote keep lastNote on
 * the last nonzero note, which randomizeSteps uses to bring a silenced step back. The bank
 * allocates its patterns when built, deletes whatever the slots hold when destroyed, and
 * setPattern hands the displaced pattern to the caller.
 */
#include "Pattern.h"

#include <algorithm>

#include "WinRand.h"

Pattern::Pattern(int32_t len)
{
    setLength(len);
    // Names are copied into patterns on the audio thread: room for the longest is made here.
    name.reserve(kNameCapacity);
    // Positions are set for all 64 steps, not only length, so a later setLength finds them ready:
    // step 5 sits at 1.25 beats.
    for (int i = 0; i < kMaxSteps; ++i)
        steps[i].position = i * 0.25;
}

PatternStep* Pattern::getStep(int32_t i)
{
    return inRange(i) ? &steps[i] : nullptr;
}

const PatternStep* Pattern::getStep(int32_t i) const
{
    return inRange(i) ? &steps[i] : nullptr;
}

void Pattern::setNote(int32_t i, int32_t note)
{
    if (inRange(i))
        steps[i].writeNote(note);
}

void Pattern::setSlide(int32_t i, bool on)
{
    if (inRange(i))
        steps[i].slide = on;
}

void Pattern::setAccent(int32_t i, bool on)
{
    if (inRange(i))
        steps[i].accent = on;
}

void Pattern::setPosition(int32_t i, double pos)
{
    if (inRange(i))
        steps[i].position = pos;
}

void Pattern::setFineTime(int32_t i, float v)
{
    if (inRange(i))
        steps[i].fineTime = v;
}

void Pattern::setFineTune(int32_t i, float v)
{
    if (inRange(i))
        steps[i].fineTune = v;
}

void Pattern::setPan(int32_t i, float v)
{
    if (inRange(i))
        steps[i].pan = v;
}

PatternBank::PatternBank()
{
    for (int i = 0; i < kCount; ++i) {
        auto* p = new Pattern(16);
        // Slots are named from one: index 0 is "pattern 1".
        p->name = "pattern " + std::to_string(i + 1);
        patterns[i].store(p, std::memory_order_relaxed);
    }
}

PatternBank::~PatternBank()
{
    // Only patterns still in a slot are deleted; ones returned by setPattern belong to whoever
    // holds them.
    for (auto& slot : patterns)
        delete slot.load(std::memory_order_relaxed);
}

Pattern* PatternBank::getPattern(int32_t i)
{
    return i >= 0 && i < kCount ? patterns[i].load(std::memory_order_seq_cst) : nullptr;
}

const Pattern* PatternBank::getPattern(int32_t i) const
{
    return i >= 0 && i < kCount ? patterns[i].load(std::memory_order_seq_cst) : nullptr;
}

std::unique_ptr<Pattern> PatternBank::setPattern(int32_t i, std::unique_ptr<Pattern> p)
{
    // A bad index or null pattern comes straight back, still owned by the caller, and the bank is
    // left unchanged.
    if (i < 0 || i >= kCount || !p)
        return p;
    // One exchange both publishes the new pointer and takes the old one, so a reader of the slot
    // sees one or the other.
    std::unique_ptr<Pattern> old(patterns[i].exchange(p.release(), std::memory_order_seq_cst));
    changed = true;
    return old;
}

namespace {
float unitRand()
{
    // A draw of 32767 gives 1.0 and a draw of 0 gives 0.0.
    return float(win::rand()) / 32767.0f;
}
} // namespace

void Pattern::clear()
{
    for (int32_t i = 0; i < length; ++i) {
        PatternStep& s = steps[i];
        s.slide = false;
        s.accent = false;
        // These writes bypass writeNote, so the remembered note is reset as well.
        s.note = 25;
        s.lastNote = 25;
        s.fineTime = 0.5;
        s.fineTune = 0.5;
        s.pan = 0.5;
    }
}

void Pattern::clearNotes()
{
    for (int32_t i = 0; i < length; ++i) {
        steps[i].note = 25;
        steps[i].lastNote = 25;
    }
}

void Pattern::clearSlides()
{
    for (int32_t i = 0; i < length; ++i)
        steps[i].slide = false;
}

void Pattern::clearAccents()
{
    for (int32_t i = 0; i < length; ++i)
        steps[i].accent = false;
}

void Pattern::clearFineTune()
{
    for (int32_t i = 0; i < length; ++i)
        steps[i].fineTune = 0.5;
}

void Pattern::clearFineTime()
{
    for (int32_t i = 0; i < length; ++i)
        steps[i].fineTime = 0.5;
}

void Pattern::clearPan()
{
    for (int32_t i = 0; i < length; ++i)
        steps[i].pan = 0.5;
}

void Pattern::clearOctaves()
{
    for (int32_t i = 0; i < length; ++i) {
        int32_t n = steps[i].note;
        // A note of 0 is left alone; others fold by octaves into 25..36, for example 50 becomes
        // 38, then 26.
        if (n == 0)
            continue;
        while (n < 25)
            n += 12;
        while (n > 36)
            n -= 12;
        steps[i].writeNote(n);
    }
}

void Pattern::clearSteps()
{
    // Writing 0 directly keeps lastNote, so randomizeSteps can restore the step later.
    for (int32_t i = 0; i < length; ++i)
        steps[i].note = 0;
}

void Pattern::randomizeSteps()
{
    for (int32_t i = 0; i < length; ++i) {
        // Roughly three steps in ten become 0; the others get their remembered lastNote back.
        if (unitRand() * 100.0f > 70.0f)
            steps[i].note = 0;
        else
            steps[i].writeNote(steps[i].lastNote);
    }
}

void Pattern::randomizeNotes()
{
    static constexpr float kOffsets[6] = {0.0f, 4.0f, 5.0f, 6.0f, 8.0f, 11.0f};
    for (int32_t i = 0; i < length; ++i) {
        const float r1 = float(win::rand());
        const float r2 = float(win::rand());
        // d runs 0..9, or 10 only on a draw of 32767. For d from 1 to 5 the value is 12..48 plus
        // that offset: d = 3 with r2 = 0 gives 18. Other values of d give 13..37.
        const int32_t d = int32_t(r1 * 10.0f / 32767.0f);
        int32_t value;
        if (d >= 1 && d <= 5)
            value = int32_t((r2 * 3.0f / 32767.0f + 1.0f) * 12.0f + kOffsets[d]);
        else
            value = int32_t((2.0f * r2 / 32767.0f + 1.0f) * 12.0f + 1.0f);
        // Both draws are taken even for a step whose note is 0; that step stays 0.
        if (steps[i].note != 0)
            steps[i].writeNote(value);
    }
}

void Pattern::randomizeSlides()
{
    for (int32_t i = 0; i < length; ++i)
        steps[i].slide = unitRand() * 100.0f > 72.0f;
}

void Pattern::randomizeAccents()
{
    for (int32_t i = 0; i < length; ++i)
        steps[i].accent = unitRand() * 100.0f > 64.0f;
}

void Pattern::randomizeOctaves()
{
    for (int32_t i = 0; i < length; ++i) {
        if (steps[i].note == 0)
            continue;
        // b runs 0..15, or 16 on the top draw, which leaves move at 0. A note of 30 with b = 0
        // becomes 18; with b = 8 it would reach 78, so it is left as it was.
        const int32_t b = int32_t(unitRand() * 16.0f);
        int32_t move = 0;
        if (b <= 2)
            move = -12;
        else if (b <= 5)
            move = -24;
        else if (b <= 7)
            move = -48;
        else if (b == 8)
            move = 48;
        else if (b <= 10)
            move = 36;
        else if (b <= 12)
            move = 24;
        else if (b <= 15)
            move = 12;
        const int32_t n = steps[i].note + move;
        if (n >= 1 && n <= 60)
            steps[i].writeNote(n);
    }
}

void Pattern::randomizeFineTune()
{
    // Going through setFineTune keeps the range check; the float is widened into the step's
    // double.
    for (int32_t i = 0; i < length; ++i)
        setFineTune(i, unitRand());
}

void Pattern::randomizeFineTime()
{
    for (int32_t i = 0; i < length; ++i)
        setFineTime(i, unitRand());
}

void Pattern::randomizePan()
{
    for (int32_t i = 0; i < length; ++i)
        setPan(i, unitRand());
}

void Pattern::transposeUp()
{
    int32_t highest = 0;
    for (int32_t i = 0; i < length; ++i)
        highest = std::max(highest, steps[i].note);
    // A single note above 59 blocks the whole shift, so no note passes 60.
    if (highest > 59)
        return;
    for (int32_t i = 0; i < length; ++i)
        if (steps[i].note != 0)
            steps[i].writeNote(steps[i].note + 1);
}

void Pattern::transposeDown()
{
    int32_t lowest = 0;
    for (int32_t i = 0; i < length; ++i)
        if (steps[i].note != 0 && (lowest == 0 || steps[i].note < lowest))
            lowest = steps[i].note;
    // lowest is the smallest nonzero note. It stays 0 when every note is 0, and a note of 1 blocks
    // the shift, so no sounding note becomes 0.
    if (lowest <= 1)
        return;
    for (int32_t i = 0; i < length; ++i)
        if (steps[i].note != 0)
            steps[i].writeNote(steps[i].note - 1);
}
