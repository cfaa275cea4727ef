#pragma once
#include <cstdint>
#include <vector>

namespace rspl {

// A sample and its mip-map: level 0 holds the sample, each further level the previous
// one low-passed by a half-band filter and decimated by 2. Every level has margins
// before and after so that a resampler kernel can read past both ends.
class MipMapFlt {
public:
    static constexpr int kMaxLevels = 16;

    // Allocates the levels; the sample is then filled with fillSample. The impulse is
    // the half-band low-pass (odd tap count) applied before each decimation.
    bool initSample(int32_t length, int32_t marginPre, int32_t marginPost, int nbrLevels, const double* impulse,
                    int nbrTaps);
    // Appends values; once the whole length is filled the levels are built. Returns true
    // when the table is complete.
    bool fillSample(const float* data, int32_t count);
    void clear();

    bool isReady() const { return ready; }
    int32_t getSampleLen() const { return length; }
    int getNbrLevels() const { return nbrLevels; }
    int32_t getLevelLen(int level) const { return (length + (1 << level) - 1) >> level; }
    int32_t getMarginPre() const { return marginPre; }
    int32_t getMarginPost() const { return marginPost; }
    // Points at sample 0 of a level; indices -marginPre .. levelLen + marginPost - 1 are valid.
    const float* useLevel(int level) const { return levels[level].data() + marginPre; }

private:
    void buildLevels();

    std::vector<float> levels[kMaxLevels];
    std::vector<double> impulse;
    int32_t length = 0;
    int32_t marginPre = 0;
    int32_t marginPost = 0;
    int32_t filled = 0;
    int nbrLevels = 0;
    bool ready = false;
};

} // namespace rspl
