/*
 * Carries out the editor's pattern operations on the engine's bank: clear, copy and paste through
 * a clipboard, randomisation by randomFlags or by lane, rotation, and installing patterns built
 * from messages. Each edit that can touch the pattern shown raises patternChanged for the editor;
 * edits that can move the playing step also raise clearPlayingStepRequest. A replaced pattern is
 * not freed at once. replacePattern tags it with the count of blocks started, and
 * freeRetiredPatterns releases it only after that many blocks have finished, so a block that began
 * with the old pointer still reads a live pattern.
 */
#include <algorithm>
#include <atomic>
#include <string>

#include "BrakmorSynth.h"
#include "StepBounds.h"
#include "sequencer/WinRand.h"

namespace {
// Shared by every engine in the process: the first randomisation seeds once, each lane
// randomisation seeds afresh from the time and its own count.
std::atomic<int32_t> patternSeedCounter{1};
std::atomic<int32_t> partSeedCounter{1};

float unitRand()
{
    // Scaled by 32767, so the largest draw gives exactly 1.0.
    return float(win::rand()) / 32767.0f;
}

std::string bankName(int32_t index)
{
    return "pattern " + std::to_string(index + 1);
}

void copySteps(Pattern& to, const Pattern& from)
{
    // Only the first from.length steps are copied; target steps past that keep their values.
    to.setLength(from.length);
    for (int32_t i = 0; i < from.length; ++i) {
        const PatternStep& s = from.steps[i];
        to.setNote(i, s.note);
        to.setSlide(i, s.slide);
        to.setAccent(i, s.accent);
        to.setPosition(i, s.position);
        to.setFineTune(i, float(s.fineTune));
        to.setFineTime(i, float(s.fineTime));
        to.setPan(i, float(s.pan));
    }
}

// Position is not moved, so a rotation shifts step contents while each slot keeps its timing.
void moveStep(PatternStep& to, const PatternStep& from)
{
    to.writeNote(from.note);
    to.slide = from.slide;
    to.accent = from.accent;
    to.fineTime = from.fineTime;
    to.fineTune = from.fineTune;
    to.pan = from.pan;
}
} // namespace

void BrakmorSynth::resetRandomCounters()
{
    patternSeedCounter = 1;
    partSeedCounter = 1;
}

void BrakmorSynth::clearPattern()
{
    Pattern* p = editPattern();
    if (!p)
        return;
    p->clear();
    p->setName(bankName(currentIndex));
    patternChanged = 1;
}

void BrakmorSynth::clearAllPatterns()
{
    for (int32_t i = 0; i < PatternBank::kCount; ++i) {
        Pattern* p = bank->getPattern(i);
        // Each slot is emptied and given its default name, the same name the bank constructor
        // gives.
        p->clear();
        p->setName(bankName(i));
    }
    bank->changed = true;
    // The pattern shown is among them. Said at once: the bank's news waits for a block, and
    // without audio none comes.
    patternChanged = 1;
}

void BrakmorSynth::copyPattern(int32_t index)
{
    // Set before the lookup, so it stays set even when the index finds no pattern and nothing is
    // copied.
    clipboardHeld = true;
    const Pattern* src = patternAt(index);
    if (!src)
        return;
    copySteps(*clipboard, *src);
}

void BrakmorSynth::pastePattern(int32_t index)
{
    if (!clipboardHeld)
        return;
    Pattern* dst = patternAt(index);
    if (!dst)
        return;
    copySteps(*dst, *clipboard);
    // Index -1 means the current pattern, as in patternSlot.
    if (index == -1 || index == currentIndex) {
        clearPlayingStepRequest = 1;
        patternChanged = 1; // the editor shows what plays now
    }
}

void BrakmorSynth::randomizePattern(int32_t index)
{
    if (!editPattern())
        return;
    Pattern* p = patternAt(index);
    if (!p)
        return;
    int32_t one = 1;
    // Only the first call in the process finds 1 and swaps in 2, so the generator is seeded once;
    // later calls continue its sequence.
    if (patternSeedCounter.compare_exchange_strong(one, 2))
        win::srand(uint32_t(win::timeSeconds() + 1));

    const int32_t flags = randomFlags;
    for (int32_t i = 0; i < p->length; ++i) {
        PatternStep& s = p->steps[i];
        if (flags & kRandomNotes)
            s.writeNote(15 + int32_t(unitRand() * 15.0f));
        if (flags & kRandomAccents)
            s.accent = int32_t(unitRand() * 100.0f) > 75;
        if (flags & kRandomSlides)
            s.slide = int32_t(unitRand() * 100.0f) > 75;
    }
    if (flags & kRandomFineTune)
        p->randomizeFineTune();
    if (flags & kRandomFineTime)
        p->randomizeFineTime();
    if (flags & kRandomPan)
        p->randomizePan();
    patternChanged = 1;
}

void BrakmorSynth::randomizePatternPart(int32_t part)
{
    Pattern* p = editPattern();
    if (!p)
        return;
    // Seeded on every call from the seconds plus a counter, so two calls within the same second
    // still get different sequences.
    win::srand(uint32_t(win::timeSeconds() + partSeedCounter.load()));
    for (int32_t i = 0; i < p->length; ++i) {
        PatternStep& s = p->steps[i];
        // Part 0 is notes, 1 slides, 2 accents; any other value changes no step but still raises
        // both flags.
        if (part == 0)
            s.writeNote(15 + int32_t(unitRand() * 15.0f));
        else if (part == 1)
            s.slide = int32_t(unitRand() * 100.0f) > 75;
        else if (part == 2)
            s.accent = int32_t(unitRand() * 100.0f) > 75;
    }
    clearPlayingStepRequest = 1;
    partSeedCounter.fetch_add(1);
    patternChanged = 1;
}

void BrakmorSynth::randomizeAllPatterns()
{
    // Uses Pattern's own randomisers on every slot, without reading randomFlags or the seed
    // counters.
    for (int32_t i = 0; i < PatternBank::kCount; ++i) {
        Pattern* p = bank->getPattern(i);
        p->randomizeNotes();
        p->randomizeSlides();
        p->randomizeAccents();
        p->randomizeOctaves();
    }
    bank->changed = true;
    patternChanged = 1;
}

void BrakmorSynth::shiftPatternLeft()
{
    Pattern* p = editPattern();
    if (!p)
        return;
    const int32_t len = p->length;
    // Step 0 is copied first because the loop overwrites it, and the copy goes to the last step: A
    // B C D becomes B C D A.
    const PatternStep kept = p->steps[0];
    for (int32_t i = 0; i + 1 < len; ++i)
        moveStep(p->steps[i], p->steps[i + 1]);
    moveStep(p->steps[len - 1], kept);
    patternChanged = 1;
}

void BrakmorSynth::shiftPatternRight()
{
    Pattern* p = editPattern();
    if (!p)
        return;
    const int32_t len = p->length;
    // The mirror of shiftPatternLeft: A B C D becomes D A B C.
    const PatternStep kept = p->steps[len - 1];
    for (int32_t i = len - 1; i >= 1; --i)
        moveStep(p->steps[i], p->steps[i - 1]);
    moveStep(p->steps[0], kept);
    patternChanged = 1;
}

std::unique_ptr<Pattern> BrakmorSynth::buildPattern(const PatternMessage& message) const
{
    // Lengths outside 1 to kMaxSteps give no pattern, so installPatternData leaves the bank as it
    // is.
    if (message.length < 1 || message.length > Pattern::kMaxSteps)
        return nullptr;
    auto p = std::make_unique<Pattern>(message.length);
    p->setName(message.name.empty() ? std::string("Default") : message.name);
    for (int32_t i = 0; i < message.length; ++i) {
        const PatternMessageStep& m = message.steps[i];
        // Positions are rebuilt from the index times stepLength; the message's own positions are
        // not read.
        p->setPosition(i, i * stepLength);
        // Values from outside pass the StepBounds checks: a note outside 0 to 60 becomes a rest,
        // fine values are clamped to 0 to 1, and NaN becomes 0.5.
        p->setNote(i, boundedNote(m.note));
        p->setSlide(i, m.slide != 0);
        p->setAccent(i, m.accent != 0);
        p->setFineTune(i, float(boundedFine(m.fineTune)));
        p->setFineTime(i, float(boundedFine(m.fineTime)));
        p->setPan(i, float(boundedFine(m.pan)));
    }
    return p;
}

int32_t BrakmorSynth::patternSlot(int32_t index) const
{
    // Both -1 and the current index mean the current slot; any other index outside the bank gives
    // -1.
    if (index == -1 || index == currentIndex)
        return currentIndex;
    if (index >= 0 && index < PatternBank::kCount)
        return index;
    return -1;
}

void BrakmorSynth::installPatternData(const PatternMessage& message)
{
    auto p = buildPattern(message);
    if (!p)
        return;
    const int32_t slot = patternSlot(message.index);
    if (slot < 0)
        return;
    replacePattern(slot, std::move(p));
    stepPositionsDirty = 1;
    // As for a cleared bank: the editor learns at once that the pattern shown is new.
    if (slot == currentIndex)
        patternChanged = 1;
}

bool BrakmorSynth::swapInPattern(int32_t index, std::unique_ptr<Pattern>& p) noexcept
{
    const int32_t slot = patternSlot(index);
    if (slot < 0 || !p)
        return false;
    // p receives the displaced pattern, so the caller owns it; unlike replacePattern, nothing is
    // retired here.
    p = bank->setPattern(slot, std::move(p));
    stepPositionsDirty = 1;
    if (slot == currentIndex)
        patternChanged = 1;
    return true;
}

void BrakmorSynth::replacePattern(int32_t i, std::unique_ptr<Pattern> p)
{
    std::unique_ptr<Pattern> old = bank->setPattern(i, std::move(p));
    if (old) {
        // The old pattern is tagged with the number of blocks started so far; a block already
        // running may still hold it, so it lives until blocksFinished reaches that number.
        const uint64_t started = blocksStarted.load(std::memory_order_seq_cst);
        retiredPatterns.push_back({std::move(old), started});
    }
    // Retired patterns are freed only here, on a later replacement once their blocks have
    // finished.
    freeRetiredPatterns();
}

void BrakmorSynth::freeRetiredPatterns()
{
    const uint64_t finished = blocksFinished.load(std::memory_order_acquire);
    // A pattern tagged 5 is freed once 5 blocks have finished.
    std::erase_if(retiredPatterns, [finished](const RetiredPattern& r) { return r.freeAfter <= finished; });
}
