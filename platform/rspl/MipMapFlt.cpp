/*
 * Builds a pyramid of ever half-rate copies of one float sample. initSample checks the shape and
 * zero-fills every level with its margins. fillSample copies input into level 0 piece by piece.
 * Once the full length has arrived, buildLevels filters each level from the one above and keeps
 * every second output. Calls go initSample, then fillSample until it answers true; clear returns
 * everything to empty.
 */
#include "MipMapFlt.h"

#include <algorithm>

namespace rspl {

bool MipMapFlt::initSample(int32_t len, int32_t pre, int32_t post, int nLevels, const double* imp, int nTaps)
{
    clear();
    // The impulse must be odd so that it has a centre tap, and len >> (nLevels - 1) must stay at
    // least 1; for example, len 5 allows at most 3 levels.
    if (len <= 0 || pre < 0 || post < 0 || nLevels < 1 || nLevels > kMaxLevels || imp == nullptr || nTaps < 1 ||
        (nTaps & 1) == 0 || (len >> (nLevels - 1)) < 1)
        return false;
    length = len;
    marginPre = pre;
    marginPost = post;
    nbrLevels = nLevels;
    impulse.assign(imp, imp + nTaps);
    for (int l = 0; l < nbrLevels; ++l)
        levels[l].assign(size_t(marginPre + getLevelLen(l) + marginPost), 0.0f);
    return true;
}

bool MipMapFlt::fillSample(const float* data, int32_t count)
{
    if (nbrLevels == 0 || ready || data == nullptr || count <= 0)
        return ready;
    // Input past length is dropped, and level 0's margins stay zero.
    const int32_t n = std::min(count, length - filled);
    std::copy(data, data + n, levels[0].begin() + marginPre + filled);
    filled += n;
    if (filled == length) {
        buildLevels();
        ready = true;
    }
    return ready;
}

void MipMapFlt::clear()
{
    for (auto& l : levels)
        std::vector<float>().swap(l);
    impulse.clear();
    length = marginPre = marginPost = filled = 0;
    nbrLevels = 0;
    ready = false;
}

// Each level, margins included, is filtered from the one above it; samples outside the
// stored range count as silence. Zero taps (every second one of a half-band filter) are
// skipped, and away from the ends nothing is range-checked; the sum keeps its order.
void MipMapFlt::buildLevels()
{
    const int half = int(impulse.size()) / 2;
    std::vector<int> offsets;
    std::vector<double> taps;
    for (int k = -half; k <= half; ++k) {
        if (impulse[size_t(k + half)] != 0.0) {
            offsets.push_back(k);
            taps.push_back(impulse[size_t(k + half)]);
        }
    }
    const size_t nTaps = taps.size();
    for (int l = 1; l < nbrLevels; ++l) {
        const std::vector<float>& src = levels[l - 1];
        std::vector<float>& dst = levels[l];
        const int64_t srcSize = int64_t(src.size());
        for (int64_t i = -marginPre; i < getLevelLen(l) + marginPost; ++i) {
            // Output i reads src sample 2*i. For example, with marginPre 4, i = -4 centres on src
            // index -4, which lies outside the vector, so the checked branch runs.
            const int64_t centre = 2 * i + marginPre; // index into src
            double acc = 0.0;
            if (centre - half >= 0 && centre + half < srcSize) {
                const float* x = src.data() + centre;
                for (size_t t = 0; t < nTaps; ++t)
                    acc += taps[t] * double(x[offsets[t]]);
            } else {
                for (size_t t = 0; t < nTaps; ++t) {
                    const int64_t j = centre + offsets[t];
                    if (j >= 0 && j < srcSize)
                        acc += taps[t] * double(src[size_t(j)]);
                }
            }
            dst[size_t(i + marginPre)] = float(acc);
        }
    }
}

} // namespace rspl
