#include "MipMapFlt.h"
#include "rt/HotLoop.h"

#include <algorithm>

namespace rspl {

bool MipMapFlt::initSample(int32_t len, int32_t pre, int32_t post, int nLevels, const double* imp, int nTaps)
{
    clear();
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

namespace {

using Vec4d = double __attribute__((vector_size(32)));

// Outputs whose taps all lie inside the source, four at a time: the source is split by
// index parity, so a tap of four neighbouring outputs reads four neighbouring values.
// Each output still sums its taps in the same order as one computed alone.
constexpr int kChunk = 64;

__attribute__((always_inline)) inline void filterChunk(const std::vector<double> (&halves)[2], int64_t centre, int n,
                                                       const std::vector<int>& offsets, const std::vector<double>& taps,
                                                       float* out)
{
    Vec4d acc[kChunk / 4] = {};
    for (size_t t = 0; t < taps.size(); ++t) {
        const int64_t k = centre + offsets[t];
        const double* a = halves[k & 1].data() + (k >> 1);
        const Vec4d tap = {taps[t], taps[t], taps[t], taps[t]};
        for (int q = 0; q < n / 4; ++q) {
            Vec4d v;
            __builtin_memcpy(&v, a + 4 * q, sizeof v);
            acc[q] += tap * v;
        }
    }
    for (int j = 0; j < n; ++j)
        out[j] = float(acc[j / 4][j % 4]);
}

} // namespace

// Each level, margins included, is filtered from the one above it; samples outside the
// stored range count as silence. Zero taps (every second one of a half-band filter) are
// skipped, and away from the ends nothing is range-checked; the sum keeps its order.
BRAKMOR_HOT_LOOP void MipMapFlt::buildLevels()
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
    std::vector<double> halves[2];
    for (int l = 1; l < nbrLevels; ++l) {
        const std::vector<float>& src = levels[l - 1];
        std::vector<float>& dst = levels[l];
        const int64_t srcSize = int64_t(src.size());
        for (int p = 0; p < 2; ++p) {
            halves[p].resize(size_t((srcSize + 1 - p) / 2));
            for (size_t k = 0; k < halves[p].size(); ++k)
                halves[p][k] = src[2 * k + size_t(p)];
        }
        const int64_t end = getLevelLen(l) + marginPost;
        // The last output whose taps all lie inside the source (floor division).
        const int64_t lastInside = (srcSize - 1 - half - marginPre) >> 1;
        for (int64_t i = -marginPre; i < end;) {
            const int64_t centre = 2 * i + marginPre; // index into src
            if (centre - half >= 0 && centre + half < srcSize) {
                const int n = int(std::min<int64_t>({kChunk, end - i, lastInside - i + 1})) & ~3;
                if (n > 0) {
                    filterChunk(halves, centre, n, offsets, taps, dst.data() + (i + marginPre));
                    i += n;
                    continue;
                }
            }
            double acc = 0.0;
            for (size_t t = 0; t < taps.size(); ++t) {
                const int64_t j = centre + offsets[t];
                if (j >= 0 && j < srcSize)
                    acc += taps[t] * double(src[size_t(j)]);
            }
            dst[size_t(i + marginPre)] = float(acc);
            ++i;
        }
    }
}

} // namespace rspl
