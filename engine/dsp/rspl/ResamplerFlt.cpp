#include "ResamplerFlt.h"
#include "rt/HotLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rspl {

void ResamplerFlt::setSample(const MipMapFlt& mip)
{
    mipPtr = mip.isReady() ? &mip : nullptr;
    pos = 0;
    level = oldLevel = mipPtr ? levelForPitch(pitch, mipPtr->getNbrLevels()) : 0;
    fadeLeft = 0;
}

void ResamplerFlt::removeSample()
{
    mipPtr = nullptr;
    pos = 0;
    fadeLeft = 0;
}

void ResamplerFlt::clearBuffers()
{
    fadeLeft = 0;
    oldLevel = level;
}

// Levels are chosen a quarter octave early: the read step then lies in (0.42, 0.84] table
// samples per output sample, which leaves the kernel room for its transition band.
int ResamplerFlt::levelForPitch(int32_t p, int nbrLevels)
{
    const int64_t shifted = int64_t(p) + 16384 + 65535;
    const int l = shifted <= 0 ? 0 : int(shifted >> 16);
    return std::clamp(l, 0, std::max(0, nbrLevels - 1));
}

void ResamplerFlt::setPitch(int32_t p)
{
    if (p != pitch) { // a held note keeps its pitch block after block
        pitch = p;
        step = int64_t(std::llround(std::exp2(double(p) / 65536.0) * 4294967296.0));
    }
    if (mipPtr == nullptr)
        return;
    const int l = levelForPitch(p, mipPtr->getNbrLevels());
    if (l != level) {
        oldLevel = level;
        level = l;
        fadeLeft = kFadeLen;
    }
}

float ResamplerFlt::sampleAt(int lev, int64_t p) const
{
    const int64_t idx = p >> (32 + lev);
    const uint32_t frac = uint32_t(uint64_t(p >> lev) & 0xFFFFFFFFu);
    if (idx - InterpPack::kTapsBefore < -int64_t(mipPtr->getMarginPre()) ||
        idx + InterpPack::kTapsAfter >= int64_t(mipPtr->getLevelLen(lev)) + mipPtr->getMarginPost())
        return 0.0f;
    return interpPtr->interpolate(mipPtr->useLevel(lev) + idx, frac);
}

BRAKMOR_HOT_LOOP void ResamplerFlt::interpolateBlock(float* dest, int32_t count)
{
    if (mipPtr == nullptr || interpPtr == nullptr) {
        std::fill(dest, dest + std::max(count, 0), 0.0f);
        return;
    }
    if (fadeLeft == 0 && count > 0 && pos >= 0 && step >= 0 &&
        step <= (INT64_MAX - pos) / std::max<int64_t>(count - 1, 1)) {
        // Checked once for the whole block: every read of it lies inside the level.
        const int64_t last = pos + step * int64_t(count - 1);
        const int64_t firstIdx = pos >> (32 + level);
        const int64_t lastIdx = last >> (32 + level);
        if (firstIdx - InterpPack::kTapsBefore >= -int64_t(mipPtr->getMarginPre()) &&
            lastIdx + InterpPack::kTapsAfter < int64_t(mipPtr->getLevelLen(level)) + mipPtr->getMarginPost()) {
            const float* base = mipPtr->useLevel(level);
            const InterpPack& interp = *interpPtr;
            const int32_t shift = level;
            int64_t p = pos; // a local: the stores to dest cannot alias it
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t frac = uint32_t(uint64_t(p >> shift) & 0xFFFFFFFFu);
                dest[i] = interp.interpolateVec(base + (p >> (32 + shift)), frac);
                p += step;
            }
            pos = p;
            return;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        float v = sampleAt(level, pos);
        if (fadeLeft > 0) {
            const float g = float(fadeLeft) * (1.0f / kFadeLen);
            v += (sampleAt(oldLevel, pos) - v) * g;
            --fadeLeft;
        }
        dest[i] = v;
        pos += step;
    }
}

} // namespace rspl
