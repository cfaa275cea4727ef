/*
 * Compares a fresh offline render with a stored WAV and checks the WAV reader and writer.
 * renderShort drives runRender for half a bar at 22050 Hz and collects both channels. The first
 * test either rewrites the stored file or compares against it within a tolerance. The second test
 * round-trips a synthetic stereo tone, then checks that a bad path and a bad file are refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "OfflineRender.h"
#include "RenderBits.h"
#include "TempFolder.h"
#include "WavFile.h"

// A short render of the factory pattern compared with a stored one. After an intended
// change of the sound, regenerate with BRAKMOR_REGENERATE_GOLDEN=1 and commit the file.

namespace {

const std::string kGolden = std::string(BRAKMOR_TEST_DATA) + "/golden/factory-pattern-2beats-22050.wav";

StereoAudio renderShort()
{
    RenderOptions o;
    o.rate = 22050.0;
    o.block = 100;
    // Half a bar at the default 120 BPM and 22050 Hz is 0.5 × 4 × 22050 × 60 / 120 = 22050
    // samples: 220 blocks of 100, then one of 50.
    o.bars = 0.5;
    BrakmorSynth synth;
    setUpRender(synth, o);
    StereoAudio a;
    a.rate = 22050;
    // The block sink appends each block to the two vectors. The MIDI sink is left empty, so
    // flushed MIDI events are dropped.
    runRender(synth, o,
              [&](const float* l, const float* r, int n) {
                  a.left.insert(a.left.end(), l, l + n);
                  a.right.insert(a.right.end(), r, r + n);
              },
              {});
    return a;
}

} // namespace

TEST(RenderGolden, FactoryPatternMatchesTheStoredRender)
{
    ScopedRegistry registry; // no per-user settings leak in
    const StereoAudio now = renderShort();
    ASSERT_EQ(now.left.size(), 22050u);

#ifdef BRAKMOR_BIT_EXACT_GOLDENS
    {
        const char* regenBits = std::getenv("BRAKMOR_REGENERATE_GOLDEN");
        // Both channels go in as one vector, left then right, 44100 values in all.
        std::vector<float> both = now.left;
        both.insert(both.end(), now.right.begin(), now.right.end());
        expectRenderBits(kGolden + ".bits", both, regenBits && *regenBits && *regenBits != '0');
    }
#endif
    // Any non-empty value whose first character is not '0' regenerates: "1" and "yes" do, "0" and
    // "00" do not. The file is then rewritten and the comparison skipped.
    if (const char* regen = std::getenv("BRAKMOR_REGENERATE_GOLDEN"); regen && *regen && *regen != '0') {
        std::string error;
        ASSERT_TRUE(writeStereoFloatWav(kGolden, now, error)) << error;
        GTEST_SKIP() << "regenerated " << kGolden;
    }

    StereoAudio stored;
    std::string error;
    ASSERT_TRUE(readStereoWav(kGolden, stored, error)) << kGolden << ": " << error;
    // readStereoWav sizes both channels alike, so checking the left length covers the right one
    // too.
    ASSERT_EQ(stored.rate, now.rate);
    ASSERT_EQ(stored.left.size(), now.left.size());
    // worst is the largest absolute difference over both channels. energy sums the squares of the
    // stored left channel only.
    double worst = 0.0, energy = 0.0;
    for (size_t i = 0; i < now.left.size(); ++i) {
        worst = std::max({worst, double(std::fabs(now.left[i] - stored.left[i])),
                          double(std::fabs(now.right[i] - stored.right[i]))});
        energy += double(stored.left[i]) * stored.left[i];
    }
    EXPECT_GT(energy, 1.0); // the stored render is not silence
    EXPECT_LT(worst, 1e-4) << "the render changed; regenerate the golden file if that was intended";
}

TEST(RenderGolden, WavFilesRoundTripAndBadFilesAreRefused)
{
    TempFolder dir;
    StereoAudio a;
    a.rate = 48000;
    for (int i = 0; i < 1000; ++i) {
        a.left.push_back(float(std::sin(i * 0.01)));
        a.right.push_back(float(-0.5 * std::sin(i * 0.02)));
    }
    std::string error;
    const std::string path = dir.path() + "/x.wav";
    ASSERT_TRUE(writeStereoFloatWav(path, a, error)) << error;
    StereoAudio b;
    ASSERT_TRUE(readStereoWav(path, b, error)) << error;
    EXPECT_EQ(b.rate, 48000);
    // 32-bit float samples come back exactly as written, so exact equality is expected.
    EXPECT_EQ(b.left, a.left);
    EXPECT_EQ(b.right, a.right);

    EXPECT_FALSE(writeStereoFloatWav(dir.path() + "/missing/x.wav", a, error));
    FILE* f = std::fopen((dir.path() + "/junk.wav").c_str(), "wb");
    // fputs stops at the first NUL byte, so the file holds only a truncated RIFF header, which the
    // reader must refuse.
    std::fputs("RIFF\x10\x00\x00\x00WAVEjunkjunkjunk", f);
    std::fclose(f);
    EXPECT_FALSE(readStereoWav(dir.path() + "/junk.wav", b, error));
}
