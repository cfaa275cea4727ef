/*
 * Plays each listed case through a freshly prepared synth in a fixed patch and compares the render
 * sample by sample with its stored file. A case picks the rate, waveform, an optional distortion
 * model with fixed parameters and an optional ping-pong delay. All cases play from a restarted
 * internal transport at 130 BPM in blocks of 256. The result holds all left samples and then all
 * right, the same layout that is written on regeneration and read back for comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BrakmorSynth.h"
#include "RenderBits.h"

// The sound of every oscillator, distortion model and the delay, playing the factory
// pattern on the internal clock, against stored renders (raw float32, left then right).
// Inner-loop rewrites must stay within float rounding: below -90 dB of full scale. The
// exact bits of each render are recorded beside it too (RenderBits.h): a rewrite meant to
// change nothing changes none of them.
// BRAKMOR_REGENERATE_GOLDEN=1 rewrites the files from the current engine.
namespace {

// One stored render: file name, sample rate, waveform, distortion model index, delay on or off,
// and length in samples per channel.
struct SoundCase {
    const char* name;
    double rate;
    bool square;
    int disto; // -1: off
    bool delay;
    int samples;
};

const SoundCase kCases[] = {
    {"saw-44k", 44100.0, false, -1, false, 20000},
    {"square-44k", 44100.0, true, -1, false, 20000},
    {"saw-96k", 96000.0, false, -1, false, 40000},
    {"square-96k", 96000.0, true, -1, false, 40000},
    {"saw-16k", 16000.0, false, -1, false, 8000}, // below the wavetable's range: the plain oscillator
    {"overdrive", 44100.0, false, kOverdrive, false, 20000},
    {"clip-inferno", 44100.0, false, kClipInferno, false, 20000},
    {"hot-valve", 44100.0, false, kHotValve, false, 20000},
    {"ultracrunch", 44100.0, false, kUltracrunch, false, 20000},
    {"bit-reducer", 44100.0, false, kBitReducer, false, 20000},
    {"delay", 44100.0, false, -1, true, 30000},
};

std::vector<float> render(const SoundCase& c)
{
    constexpr int kBlock = 256;
    // Prepared for blocks of 256, the most render ever passes to processBlock.
    auto synth = std::make_unique<BrakmorSynth>();
    synth->prepare(c.rate, kBlock);
    synth->setParameter(kSyncType, 1.0 / 3.0); // internal clock
    // Tempo is normalised as (BPM − 40) / 260, here giving 130.
    synth->setParameter(kInternalTempo, (130.0 - 40.0) / 260.0);
    synth->setParameter(kWaveform, c.square ? 1.0 : 0.0);
    synth->setParameter(kResonance, 0.7);
    synth->setParameter(kEnvMod, 0.6);
    synth->setParameter(kAccent, 0.8);
    if (c.disto >= 0) {
        synth->setParameter(kDistoSelect, c.disto / 4.0);
        synth->setParameter(kDistoParam1, 0.6);
        synth->setParameter(kDistoParam2, 0.3);
        synth->setParameter(kDisto, 1.0);
    }
    if (c.delay) {
        synth->setParameter(kDelay, 1.0);
        synth->setParameter(kDelayFeedback, 0.6);
        synth->setParameter(kDelayPingPong, 1.0);
        synth->setParameter(kDelayTime, 0.2);
    }
    synth->restartTransport();
    std::vector<float> left(kBlock), right(kBlock), out;
    out.reserve(size_t(c.samples) * 2);
    std::vector<float> r;
    // The last block is shorter when the length is not a multiple of 256, e.g. 20000 = 78 × 256 +
    // 32.
    for (int done = 0; done < c.samples; done += kBlock) {
        const int n = std::min(kBlock, c.samples - done);
        synth->processBlock(left.data(), right.data(), n);
        out.insert(out.end(), left.begin(), left.begin() + n);
        r.insert(r.end(), right.begin(), right.begin() + n);
    }
    // Right channel after all of the left, matching the stored files' layout.
    out.insert(out.end(), r.begin(), r.end());
    return out;
}

class SoundGolden : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundGolden, MatchesStoredRender)
{
    const SoundCase& c = GetParam();
    const std::vector<float> got = render(c);
    const std::string path = std::string(BRAKMOR_TEST_DATA) + "/golden/sound/" + c.name + ".f32";
#ifdef BRAKMOR_BIT_EXACT_GOLDENS
    const char* regenBits = std::getenv("BRAKMOR_REGENERATE_GOLDEN");
    expectRenderBits(path + ".bits", got, regenBits && std::string(regenBits) == "1");
#endif
    // Regeneration writes the current render and skips the comparison, so such a run never fails
    // against the files it replaces.
    if (const char* regen = std::getenv("BRAKMOR_REGENERATE_GOLDEN"); regen && std::string(regen) == "1") {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(got.data()), std::streamsize(got.size() * sizeof(float)));
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::vector<float> want(got.size());
    in.read(reinterpret_cast<char*>(want.data()), std::streamsize(want.size() * sizeof(float)));
    // A stored file shorter than the render fails here, instead of comparing against the zeros
    // want was filled with.
    ASSERT_EQ(size_t(in.gcount()), want.size() * sizeof(float)) << path;

    double peak = 0.0, worst = 0.0;
    size_t worstAt = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        peak = std::max(peak, double(std::fabs(want[i])));
        const double d = std::fabs(double(got[i]) - double(want[i]));
        if (!(d <= worst)) { // a NaN counts as the worst
            worst = d;
            worstAt = i;
        }
    }
    EXPECT_GT(peak, 0.01) << "the stored render is silent";
    // −90 dB is an absolute difference of about 3.2e-5 against a full scale of 1.0.
    const double limit = std::pow(10.0, -90.0 / 20.0);
    // The 1e-30 floor keeps the dB figure finite when the renders match exactly.
    EXPECT_LE(worst, limit) << "worst difference " << 20.0 * std::log10(std::max(worst, 1e-30)) << " dB at sample "
                            << worstAt;
}

// Test names come from the case names with '-' turned into '_', since GoogleTest parameter names
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryPath, SoundGolden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SoundCase>& i) {
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

} // namespace
