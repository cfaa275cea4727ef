/*
 * Gives Pattern bounds-checked step access: an index outside inRange makes a setter do nothing and
 * a getter return null. Also fills a PatternBank with 16-step patterns named by their 1-based
 * slot.
 */
#include "Pattern.h"

Pattern::Pattern(int32_t len) : length(len)
{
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
        patterns[i] = std::make_unique<Pattern>(16);
        // Slot 0 is named "pattern 1".
        patterns[i]->name = "pattern " + std::to_string(i + 1);
    }
}

Pattern* PatternBank::getPattern(int32_t i)
{
    return i >= 0 && i < kCount ? patterns[i].get() : nullptr;
}

const Pattern* PatternBank::getPattern(int32_t i) const
{
    return i >= 0 && i < kCount ? patterns[i].get() : nullptr;
}

// Swaps p into slot i and returns the pattern it displaced, leaving its disposal to the caller. A
// bad index or a null p comes back unchanged and leaves changed as it was.
std::unique_ptr<Pattern> PatternBank::setPattern(int32_t i, std::unique_ptr<Pattern> p)
{
    if (i < 0 || i >= kCount || !p)
        return p;
    std::swap(patterns[i], p);
    changed = true;
    return p;
}
