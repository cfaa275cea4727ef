#pragma once
#include <cstdint>

#include "InterpPack.h"
#include "MipMapFlt.h"

namespace rspl {

// Plays a MipMapFlt at a pitch given in octaves (16.16 fixed point; 0 reads one table
// sample per output sample). The level is picked so that the table's content stays
// below the output's Nyquist frequency; a level change is crossfaded. Binding a table,
// setting the pitch and rendering allocate nothing.
class ResamplerFlt {
public:
    static constexpr int kFadeLen = 64; // output samples of a level crossfade

    void setInterp(const InterpPack& interp) { interpPtr = &interp; }
    // Binds a table; the read position goes to 0 and the crossfade is dropped.
    void setSample(const MipMapFlt& mip);
    void removeSample();
    bool hasSample() const { return mipPtr != nullptr; }

    void setPitch(int32_t pitch);
    int32_t getPitch() const { return pitch; }
    int getLevel() const { return level; }

    // Read position in level-0 samples, 32.32 fixed point.
    int64_t getPlaybackPos() const { return pos; }
    void setPlaybackPos(int64_t p) { pos = p; }

    // Renders count samples; positions outside the table read as silence.
    void interpolateBlock(float* dest, int32_t count);
    // Drops a running crossfade.
    void clearBuffers();

    static int levelForPitch(int32_t pitch, int nbrLevels);

private:
    float sampleAt(int lev, int64_t p) const;

    const InterpPack* interpPtr = nullptr;
    const MipMapFlt* mipPtr = nullptr;
    int64_t pos = 0;
    int64_t step = int64_t(1) << 32;
    int32_t pitch = 0;
    int level = 0;
    int oldLevel = 0;
    int fadeLeft = 0;
};

} // namespace rspl
