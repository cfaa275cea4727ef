/*
 * Checks the engine's output stage: blocks larger than the prepared size, the Volume smoother's
 * per-channel stepping, per-step pan, the distortion switch crossfade, and low host rates that
 * render at 44.1 kHz and interpolate back. The helpers fill a pattern, start the internal clock
 * and append each rendered block into a Capture. volumeSteps recomputes the smoother's gains so a
 * test can divide them out and compare the voice alone. Each test edits the pattern before it
 * starts the clock, and starts the clock before it renders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "EngineRig.h"
#include "SignalAnalysis.h"
#include "EngineProbe.h"

namespace {

// Notes cycle 13, 18, 23; steps 1, 5, 9 and 13 are accented, and every step gets the same pan.
void plainNotes(Pattern& p, double pan = 0.5)
{
    p.setLength(16);
    for (int i = 0; i < 16; ++i) {
        p.setNote(i, 13 + (i % 3) * 5);
        p.setSlide(i, false);
        p.setAccent(i, i % 4 == 1);
        p.setPan(i, float(pan));
    }
}

struct Capture {
    std::vector<float> left, right;
};

void startInternal(EngineRig& rig)
{
    rig.useSync(kInternal);
    rig.setInternalTempo(120.0);
    rig.synth.restartTransport();
}

// The last block may be shorter than block; only its n frames are taken, because the rig's buffers
// can hold more.
void renderInto(EngineRig& rig, Capture& c, int64_t samples, int block)
{
    while (samples > 0) {
        const int n = int(std::min<int64_t>(block, samples));
        rig.renderBlock(n);
        c.left.insert(c.left.end(), rig.left.begin(), rig.left.begin() + n);
        c.right.insert(c.right.end(), rig.right.begin(), rig.right.begin() + n);
        samples -= n;
    }
}

// The Volume smoother's gain after k steps from 0 towards 1, as the engine computes it.
std::vector<float> volumeSteps(int count)
{
    // One pole with a 4 ms time constant at 44.1 kHz, rounded to float: d ≈ 0.9650079, so g[1] = 1
    // - d ≈ 0.0349921, as checked below.
    const float d = float(std::exp(-2.0 * M_PI / (44100.0 * 0.004)));
    // g[0] = 0 is the smoother's start; g[k] is its gain after k steps.
    std::vector<float> g(size_t(count) + 1, 0.0f);
    for (int k = 1; k <= count; ++k)
        g[size_t(k)] = g[size_t(k - 1)] * d + 1.0f * (1.0f - d);
    return g;
}

} // namespace

TEST(BlockChain, OversizedBlockLeavesSilenceNotGarbage)
{
    EngineRig rig(44100.0, 128);
    startInternal(rig);
    std::vector<float> l(300, 7.0f), r(300, 7.0f);
    // The buffers are filled with 7.0 before the call, so any sample left untouched or only partly
    // rendered would show up as nonzero.
    rig.synth.processBlock(l.data(), r.data(), 300);
    EXPECT_EQ(signal_analysis::peakAbs(l.data(), l.size()), 0.0);
    EXPECT_EQ(signal_analysis::peakAbs(r.data(), r.size()), 0.0);
}

TEST(BlockChain, VolumeSmootherStepsTwicePerStereoFrame)
{
    // The same voice rendered mono and stereo: only the Volume smoother differs, with one
    // step per mono sample and two per stereo frame.
    Capture mono, stereo;
    for (int channels : {1, 2}) {
        EngineRig rig(44100.0, 256);
        rig.synth.setOutputChannels(channels);
        plainNotes(*rig.synth.editPattern());
        startInternal(rig);
        renderInto(rig, channels == 1 ? mono : stereo, 1024, 256);
    }
    // Stereo needs step 2·1023 + 2 = 2048 at most; 2100 covers it.
    const auto g = volumeSteps(2100);
    int compared = 0;
    for (size_t i = 0; i < 1024; ++i) {
        // Near-zero samples are skipped so that dividing by the gain does not magnify rounding.
        if (std::fabs(mono.left[i]) < 1e-4f)
            continue;
        // A mono sample takes one smoother step before its output, so sample i carries g[i+1]. For
        // example, i = 0 uses g[1] in mono, and in stereo g[1] on the left and g[2] on the right.
        const double voice = mono.left[i] / g[i + 1];
        EXPECT_NEAR(stereo.left[i], voice * g[2 * i + 1], 1e-5) << i;
        EXPECT_NEAR(stereo.right[i], voice * g[2 * i + 2], 1e-5) << i;
        ++compared;
    }
    EXPECT_GT(compared, 500);
    EXPECT_NEAR(g[1], 1.0 - 0.9650079, 1e-6);
}

TEST(BlockChain, PanFollowsTheStepsInStereoOnly)
{
    struct Case {
        double pan;
        int channels;
        double rightOverLeft;
        bool leftSilent;
    } cases[] = {
        {0.0, 2, 0.0, false}, {0.25, 2, 0.5, false}, {0.5, 2, 1.0, false}, {1.0, 2, -1.0, true}, {1.0, 1, -1.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        SCOPED_TRACE(c.channels);
        EngineRig rig(44100.0, 256);
        rig.synth.setOutputChannels(c.channels);
        plainNotes(*rig.synth.editPattern(), c.pan);
        startInternal(rig);
        Capture out;
        renderInto(rig, out, 22050, 256);
        if (c.leftSilent) {
            EXPECT_EQ(signal_analysis::peakAbs(out.left.data(), out.left.size()), 0.0);
            EXPECT_GT(signal_analysis::rms(out.right.data(), out.right.size()), 0.01);
            continue;
        }
        EXPECT_GT(signal_analysis::rms(out.left.data(), out.left.size()), 0.01);
        if (c.channels == 1)
            continue; // one channel, no pan: a full-right pan leaves it untouched
        // Starts after the first 2000 samples and samples every 97th one, only where the left
        // channel is loud enough to divide by.
        for (size_t i = 2000; i < out.left.size(); i += 97) {
            if (std::fabs(out.left[i]) > 1e-3f) {
                EXPECT_NEAR(out.right[i] / out.left[i], c.rightOverLeft, 1e-3) << i;
            }
        }
    }
}

TEST(BlockChain, DistortionSwitchCrossfadesFromTheLastOutput)
{
    // Two engines switch the distortion on at the same block; one has its declick
    // suppressed. They agree exactly once the ramp (10 ms) is over.
    Capture with, without;
    // Both runs are identical up to the switch, so the last output of the declicked run stands for
    // both.
    double lastBefore[2] = {0.0, 0.0};
    for (bool declick : {true, false}) {
        EngineRig rig(48000.0, 256);
        plainNotes(*rig.synth.editPattern());
        startInternal(rig);
        Capture& c = declick ? with : without;
        renderInto(rig, c, 256 * 10, 256);
        if (declick) {
            lastBefore[0] = c.left.back();
            lastBefore[1] = c.right.back();
        }
        rig.synth.setParameter(kDistoParam1, 0.8);
        rig.synth.setParameter(kDisto, 1.0);
        if (!declick)
            probe(rig.synth).distoSwitchFlag = 0;
        renderInto(rig, c, 256 * 4, 256);
    }
    const size_t at = 2560;
    EXPECT_FLOAT_EQ(with.left[at], float(lastBefore[0]));
    EXPECT_FLOAT_EQ(with.right[at], float(lastBefore[1]));
    // The ramp is 10 ms at 48 kHz, which is 480 samples starting at the switch.
    const size_t rampEnd = at + 480 - 1;
    double differ = 0.0;
    for (size_t i = at; i < rampEnd; ++i)
        differ = std::max(differ, double(std::fabs(with.left[i] - without.left[i])));
    EXPECT_GT(differ, 1e-3);
    for (size_t i = rampEnd; i < with.left.size(); ++i)
        ASSERT_EQ(with.left[i], without.left[i]) << i;
}

TEST(BlockChain, LowRatesRenderAt44kAndReadItBack)
{
    // At 11025 Hz every fourth work sample is read exactly; at 16000 Hz a block of 64
    // takes 177 work samples. Mono, so only the Volume smoother follows the voice.
    for (double rate : {11025.0, 16000.0}) {
        SCOPED_TRACE(rate);
        EngineRig rig(rate, 64);
        rig.synth.setOutputChannels(1);
        plainNotes(*rig.synth.editPattern());
        startInternal(rig);
        // Ten blocks of warm-up, so the block under test needs smoother steps 641 to 704, within
        // the 768 computed.
        rig.render(640, 64);
        const auto g = volumeSteps(64 * 12);
        std::vector<float> work(probe(std::as_const(rig.synth)).workBuffer);
        rig.renderBlock(64);
        work = probe(std::as_const(rig.synth)).workBuffer;
        const double c = 44100.0 / rate;
        // 11025 Hz gives c = 4 and m = 256; 16000 Hz gives c = 2.75625, so 176.4 rounds up to 177.
        const int m = int(std::ceil(64 * c));
        EXPECT_EQ(m, rate == 16000.0 ? 177 : 256);
        for (int i = 0; i < 64; ++i) {
            const double p = i * c;
            const int k = int(p);
            // Linear interpolation between work samples k and k+1. Past the last work sample,
            // work[k] is used as it is. At 11025 Hz, p = 4i is whole, so the output is work[4i]
            // exactly.
            const double w = k + 1 < m ? work[size_t(k)] + (work[size_t(k + 1)] - work[size_t(k)]) * (p - k)
                                       : work[size_t(k)];
            EXPECT_NEAR(rig.left[size_t(i)], w * g[size_t(640 + i + 1)], 1e-6) << i;
        }
    }
}

TEST(BlockChain, LowRateMidiOffsetsLieInTheHostBlock)
{
    const double rate = 16000.0;
    EngineRig rig(rate, 64);
    Pattern& p = *rig.synth.editPattern();
    plainNotes(p);
    startInternal(rig);
    rig.render(int64_t(rate * 2), 64);
    const auto ons = rig.noteOns();
    // Two seconds hold 16 steps of 5512.5 samples at 44.1 kHz; at least 15 note-ons are required.
    ASSERT_GE(ons.size(), 15u);
    // A step lasts 5512.5 samples at 44.1 kHz; each host block of 64 renders
    // ceil(64 * 44100 / 16000) = 177 of them, so a step spans 5512.5 * 64 / 177 host samples.
    for (size_t i = 1; i < ons.size(); ++i)
        EXPECT_NEAR(double(ons[i].sample - ons[i - 1].sample), 5512.5 * 64.0 / 177.0, 2.0) << i;
    // Note-offs are reported in host samples, so each one lies before the end of what was
    // rendered.
    for (const auto& off : rig.noteOffs())
        EXPECT_LT(off.sample, rig.renderedSamples);
}

TEST(BlockChain, LowRateArpeggioStopsWithTheHost)
{
    const double rate = 16000.0;
    EngineRig rig(rate, 64);
    plainNotes(*rig.synth.editPattern());
    rig.useSync(kArp);
    rig.hostPlaying = true;
    rig.synth.restartTransport();
    rig.render(int64_t(rate), 64);
    ASSERT_FALSE(rig.noteOns().empty());
    rig.hostPlaying = false;
    const int64_t stopAt = rig.renderedSamples;
    rig.render(int64_t(rate), 64);
    // 200 samples of slack after the host stops; no note may start later than that.
    for (const auto& on : rig.noteOns())
        EXPECT_LT(on.sample, stopAt + 200) << on.sample;
    EXPECT_TRUE(rig.synth.voiceStopped());
}
