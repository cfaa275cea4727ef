#include "AllocationCounter.h"
#include "BrakmorSynth.h"
#include "LadderLowpass4.h"
#include "StereoDelay.h"
#include "WinRand.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// A delay at 44.1 kHz / 120 BPM, synced, full wet, settled: write fade and smoothers done.
struct DelayRig {
    StereoDelay d;
    std::vector<float> L, R;
    explicit DelayRig(double rate = 44100, double tempo = 120, bool synced = true, float time = 0.5f)
    {
        d.setSynced(synced);
        d.setTime(time);
        d.setWet(1.0f);
        d.setFeedback(0.5f);
        d.prepare(rate, tempo);
        d.setEnabled(true);
        run(4000);
    }
    // Renders n samples of silence (plus whatever the caller put in) in blocks of 512.
    void run(int n, int channels = 2)
    {
        L.assign(n, 0.0f);
        R.assign(n, 0.0f);
        process(channels);
    }
    void process(int channels = 2)
    {
        for (size_t i = 0; i < L.size(); i += 512) {
            const int c = static_cast<int>(std::min<size_t>(512, L.size() - i));
            d.process(L.data() + i, channels == 1 ? L.data() + i : R.data() + i, c, channels);
        }
    }
    std::vector<int> onsets(const std::vector<float>& x, float above = 1e-4f) const
    {
        std::vector<int> at;
        for (int i = 0; i < static_cast<int>(x.size()); ++i)
            if (std::fabs(x[i]) > above && (at.empty() || i > at.back() + 50))
                at.push_back(i);
        return at;
    }
};

} // namespace

TEST(StereoDelay, LengthsForSyncedAndFreeTimes)
{
    struct Case {
        bool synced;
        float time;
        double rate, tempo;
        int length;
    };
    const Case cases[] = {
        {true, 0.5f, 44100, 120, 11025},  {true, 1.0f, 44100, 120, 44100},  {true, 0.0f, 44100, 120, 2756},
        {true, 0.3f, 44100, 120, 7350},   {false, 0.0f, 44100, 120, 176},   {false, 1.0f, 44100, 120, 44100},
        {false, 0.25f, 48000, 90, 16000}, {true, 1.0f, 192000, 40, 576000}, // longer than the old 131071 cap
    };
    for (const Case& c : cases) {
        StereoDelay d;
        d.setSynced(c.synced);
        d.setTime(c.time);
        d.prepare(c.rate, c.tempo);
        EXPECT_EQ(d.length(), c.length) << c.synced << " " << c.time << " " << c.rate;
        EXPECT_GE(d.leftLine().maxLength(), d.length());
    }
    StereoDelay d;
    d.setTempo(0.0, 44100);
    d.setTempo(100.0, 0.0);
    EXPECT_DOUBLE_EQ(d.samplesPerBeat(), 22050.0);
    d.setTempo(1e-9, 44100); // absurd host tempo: clamped to the line, never overflows
    d.setSynced(true);
    d.setTime(1.0f);
    EXPECT_EQ(d.length(), d.leftLine().maxLength());
}

// Synced, "Delay Time" picks one of eight beat divisions by trunc(x * 7); each entry of the
// table at 22050 samples per beat, from the middle of its band, with the time value it quantises to.
TEST(StereoDelay, SyncedTimeTakesEveryDivisionOfTheBeat)
{
    struct Case {
        float time;
        int division;
        int length;
    };
    const Case cases[] = {
        {0.07f, 0, 2756},  // 1/8 beat
        {0.2f, 1, 5512},   // 1/4
        {0.35f, 2, 7350},  // 1/3
        {0.5f, 3, 11025},  // 1/2
        {0.65f, 4, 14700}, // 2/3
        {0.8f, 5, 22050},  // 1
        {0.93f, 6, 29400}, // 4/3
        {1.0f, 7, 44100},  // 2
    };
    for (const Case& c : cases) {
        StereoDelay d;
        d.setSynced(true);
        d.setTime(c.time);
        d.prepare(44100, 120);
        EXPECT_EQ(d.length(), c.length) << c.time;
        EXPECT_EQ(d.timeValue(), float(c.division) / 7.0f) << c.time;
    }
}

TEST(StereoDelay, EchoesLandAtTheSetTimeAndDecayByTheFeedback)
{
    struct Case {
        bool synced;
        float time;
        int length;
    };
    for (const Case c : {Case{true, 0.5f, 11025}, Case{true, 1.0f, 44100}, Case{false, 0.0f, 176}}) {
        DelayRig rig(44100, 120, c.synced, c.time);
        rig.L.assign(3 * c.length + 100, 0.0f);
        rig.R.assign(rig.L.size(), 0.0f);
        rig.L[10] = 0.5f;
        rig.R[10] = 0.25f;
        rig.process();
        EXPECT_FLOAT_EQ(rig.L[10], 0.5f);
        // Levels within the float smoothers' settling (a few parts in a million).
        EXPECT_NEAR(rig.L[10 + c.length], 0.5f, 1e-5f) << c.length;
        EXPECT_NEAR(rig.R[10 + c.length], 0.25f, 1e-5f) << c.length;
        EXPECT_NEAR(rig.L[10 + 2 * c.length], 0.25f, 1e-5f) << c.length;
        EXPECT_NEAR(rig.L[10 + 3 * c.length], 0.125f, 1e-5f) << c.length;
        EXPECT_EQ(rig.onsets(rig.L), (std::vector<int>{10, 10 + c.length, 10 + 2 * c.length, 10 + 3 * c.length}));
    }
}

TEST(StereoDelay, FeedbackIsCappedByToneMode)
{
    struct Case {
        float tone;
        float feedback;
        int mode;
    };
    for (const Case c : {Case{0.5f, 0.85f, 0}, Case{0.8f, 0.975f, 2}, Case{0.2f, 1.0f, 1}}) {
        StereoDelay d;
        d.setTone(c.tone);
        d.setFeedback(1.0f);
        d.setEnabled(true);
        float l = 0, r = 0;
        d.process(&l, &r, 1, 2);
        EXPECT_EQ(d.toneMode(), c.mode);
        EXPECT_FLOAT_EQ(d.feedbackTarget(), c.feedback) << c.tone;
    }
}

TEST(StereoDelay, PingPongAlternatesSides)
{
    DelayRig rig(44100, 120, false, 0.1f); // 4410 samples
    rig.d.setPingPong(true);
    rig.run(30000);
    const int len = rig.d.length();
    rig.L.assign(6 * len + 1000, 0.0f);
    rig.R.assign(rig.L.size(), 0.0f);
    rig.L[0] = 1.0f;
    rig.process();
    int lastSide = -1;
    for (int k = 1; k <= 5; ++k) {
        double el = 0, er = 0;
        for (int i = k * len; i < k * len + 50; ++i) {
            el += std::fabs(rig.L[i]);
            er += std::fabs(rig.R[i]);
        }
        ASSERT_GT(el + er, 0.01) << k;
        const int s = el > er ? 0 : 1;
        EXPECT_GT(std::max(el, er), 20 * std::min(el, er)) << k; // clearly on one side
        if (lastSide >= 0) {
            EXPECT_NE(s, lastSide) << k;
        }
        lastSide = s;
    }
}

TEST(StereoDelay, MonoHearsOnlyTheLeftLineOnce)
{
    DelayRig rig(44100, 120, false, 0.0f);
    rig.L.assign(1000, 0.0f);
    rig.L[5] = 1.0f;
    rig.process(1);
    EXPECT_NEAR(rig.L[5 + 176], 1.0f, 1e-5f);
    EXPECT_NEAR(rig.L[5 + 352], 0.5f, 1e-5f);
}

TEST(StereoDelay, SwitchingOffFadesOutThenRestartsFromSilentLines)
{
    DelayRig rig(44100, 120, false, 0.02f); // 882 samples
    const int len = rig.d.length();
    rig.L.assign(4 * len, 0.3f); // a steady input fills the line
    rig.R = rig.L;
    rig.process();
    rig.d.setEnabled(false);
    rig.L.assign(2000, 0.0f);
    rig.R.assign(2000, 0.0f);
    rig.process();
    EXPECT_GT(std::fabs(rig.L[100]), 0.01f); // still fading
    for (int i = StereoDelay::kSwitchOffFade; i < 2000; ++i)
        ASSERT_EQ(rig.L[i], 0.0f) << i;
    EXPECT_FALSE(rig.d.fading());

    rig.d.setEnabled(true);
    rig.run(3 * len);
    for (float v : rig.L)
        ASSERT_EQ(v, 0.0f);
}

TEST(StereoDelay, SwitchingBackOnDuringTheFadeClearsTheLines)
{
    DelayRig rig(44100, 120, false, 0.02f);
    rig.L.assign(2000, 0.3f);
    rig.R = rig.L;
    rig.process();
    rig.d.setEnabled(false);
    rig.run(100);
    rig.d.setEnabled(true);
    rig.run(4000);
    for (float v : rig.L)
        ASSERT_EQ(v, 0.0f);
}

TEST(StereoDelay, ShorteningTheTimeMakesNoStepAndEndsAtTheNewLength)
{
    DelayRig rig(44100, 120, false, 0.5f); // 22050
    const double f = 110.0;
    auto feed = [&](int n, int& t) {
        rig.L.resize(n);
        rig.R.resize(n);
        for (int i = 0; i < n; ++i, ++t)
            rig.L[i] = rig.R[i] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * f * t / 44100));
        rig.d.setFeedback(0.0f);
        rig.process();
    };
    int t = 0;
    feed(30000, t);
    for (float time : {0.2f, 0.35f, 0.05f}) { // shorter, longer (half speed), much shorter
        rig.d.setTime(time);
        feed(60000, t);
        float worst = 0.0f;
        for (size_t i = 1; i < rig.L.size(); ++i)
            worst = std::max(worst, std::fabs(rig.L[i] - rig.L[i - 1]));
        // The dry plus echo of a 0.4 sine at 110 Hz moves at most ~0.013 per sample; reading
        // 1.5 times as fast raises the echo's part by half. A jump would be far larger.
        EXPECT_LT(worst, 0.03f) << time;
        EXPECT_EQ(rig.d.leftLine().currentLength(), rig.d.length()) << time;
        EXPECT_DOUBLE_EQ(rig.d.leftLine().readSpeed(), 1.0);
    }
    // Settled at the new length: the echo is exact again.
    rig.d.setFeedback(0.5f);
    rig.run(40000);
    rig.L.assign(5000, 0.0f);
    rig.R.assign(5000, 0.0f);
    rig.L[0] = 1.0f;
    rig.process();
    EXPECT_NEAR(rig.L[rig.d.length()], 1.0f, 1e-5f);
}

TEST(StereoDelay, EchoesStayExactAfterTheRingWrapsManyTimes)
{
    DelayRig rig(44100, 120, false, 0.3f); // 13230
    for (int k = 0; k < 40; ++k) {         // ~10 passes of the ring, with a length change in between
        rig.run(100000);
        if (k == 20)
            rig.d.setTime(0.31f);
    }
    rig.L.assign(20000, 0.0f);
    rig.R.assign(20000, 0.0f);
    rig.L[7] = 1.0f;
    rig.process();
    EXPECT_EQ(rig.onsets(rig.L), (std::vector<int>{7, 7 + rig.d.length()}));
}

// Once the smoothers rest, a stretch goes many samples at a time; the result must still be
// the plain per-sample recursion bit for bit: across ring wraps, in ragged blocks, mono too.
TEST(StereoDelay, SettledEchoesAreThePerSampleRecursionExactly)
{
    OnePoleSmoother wet(8.0, 44100), fb(8.0, 44100); // the delay's own, from rest
    for (int i = 0; i < 20000; ++i) {
        wet.step(1.0f);
        fb.step(0.5f);
    }
    for (const int channels : {2, 1}) {
        DelayRig rig(44100, 120, false, 0.7f); // lines of 0.7 s; the ring (2^18) wraps below
        const int len = rig.d.length();
        std::vector<float> ring[2] = {std::vector<float>(size_t(len)), std::vector<float>(size_t(len))};
        size_t at = 0;
        win::srand(7);
        const int blocks[] = {1, 7, 512, 333, 64, 1024, 255};
        for (int done = 0, b = 0; done < 300000; ++b) {
            const int n = blocks[b % 7];
            std::vector<float> L(static_cast<size_t>(n)), R(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                L[size_t(i)] = float(win::rand() - 16384) / 32768.0f;
                R[size_t(i)] = float(win::rand() - 16384) / 32768.0f;
            }
            std::vector<float> wantL = L, wantR = channels == 2 ? R : L;
            for (int i = 0; i < n; ++i, at = (at + 1) % size_t(len)) {
                const float x[2] = {wantL[size_t(i)], wantR[size_t(i)]};
                const float o[2] = {ring[0][at], ring[1][at]};
                for (int c = 0; c < 2; ++c)
                    ring[c][at] = x[c] + o[c] * fb.value();
                wantL[size_t(i)] = x[0] + wet.value() * o[0];
                wantR[size_t(i)] = channels == 2 ? x[1] + wet.value() * o[1] : wantL[size_t(i)];
            }
            rig.d.process(L.data(), channels == 2 ? R.data() : L.data(), n, channels);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(L[size_t(i)]), std::bit_cast<uint32_t>(wantL[size_t(i)]))
                    << channels << " channels, sample " << done + i;
                if (channels == 2) {
                    ASSERT_EQ(std::bit_cast<uint32_t>(R[size_t(i)]), std::bit_cast<uint32_t>(wantR[size_t(i)]))
                        << "sample " << done + i;
                }
            }
            done += n;
        }
    }
}

TEST(StereoDelay, LowPassToneKeepsEachChannelsOwnEchoes)
{
    DelayRig rig;
    rig.d.setTone(0.2f);
    rig.run(2000);
    rig.L.assign(12000, 0.0f);
    rig.R.assign(12000, 0.0f);
    for (int i = 0; i < 200; ++i)
        rig.R[i] = 0.5f;
    rig.process();
    double left = 0, right = 0;
    for (int i = 11025; i < 11025 + 400; ++i) {
        left += std::fabs(rig.L[i]);
        right += std::fabs(rig.R[i]);
    }
    EXPECT_GT(right, 10.0);
    EXPECT_LT(left, 1e-3);
}

// A block of DC through each tone mode: the low-pass smooths the echo's onset, the
// high-pass lets the echo's onset through and then takes the DC away.
TEST(StereoDelay, ToneShapesEveryEcho)
{
    struct Case {
        float tone;
        float onsetLow, onsetHigh, endLow, endHigh;
    };
    const Case cases[] = {
        {0.5f, 0.49f, 0.51f, 0.49f, 0.51f},
        {0.2f, -0.05f, 0.05f, 0.3f, 0.6f},
        {0.9f, 0.3f, 0.51f, -0.05f, 0.05f},
    };
    for (const Case& c : cases) {
        for (const int channels : {1, 2}) {
            DelayRig rig;
            rig.d.setTone(c.tone);
            rig.run(3000, channels);
            const int n = rig.d.length();
            rig.L.assign(n + 3000, 0.0f);
            rig.R.assign(rig.L.size(), 0.0f);
            for (int i = 0; i < 2000; ++i)
                rig.L[i] = rig.R[i] = 0.5f;
            rig.process(channels);
            const float onset = rig.L[n + 1], end = rig.L[n + 1999];
            EXPECT_GE(onset, c.onsetLow) << c.tone << " " << channels;
            EXPECT_LE(onset, c.onsetHigh) << c.tone << " " << channels;
            EXPECT_GE(end, c.endLow) << c.tone << " " << channels;
            EXPECT_LE(end, c.endHigh) << c.tone << " " << channels;
        }
    }
}

TEST(LadderLowpass4, UnityStagesAtDcAndItsOwnNoise)
{
    // Each stage passes DC at 1; the resonance feedback divides it by 1 + r.
    LadderLowpass4 lp;
    win::srand(77);
    const int expected = win::rand();
    win::srand(77);
    const float f = 0.09f, res = 0.1f, q = 1 - f;
    const float r = (1 + 0.5f * q * (1 - q + 5.6f * q * q)) * 0.89f * res;
    float y = 0;
    for (int i = 0; i < 20000; ++i)
        y = lp.tick(1.0f, f, res);
    EXPECT_NEAR(y, 1.0f / (1.0f + r), 1e-5f);
    EXPECT_EQ(win::rand(), expected); // the shared random sequence is not consumed

    LadderLowpass4 hi;
    double peak = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = hi.tick(i % 2 ? 1.0f : -1.0f, f, res);
        if (i > 1000)
            peak = std::max(peak, std::fabs(double(v)));
    }
    EXPECT_LT(peak, 1e-3); // Nyquist is gone
}

TEST(StereoDelay, SettersAndProcessingAllocateNothing)
{
    DelayRig rig(96000, 100, true, 0.4f);
    std::vector<float> l(512, 0.1f), r(512, 0.1f);
    EXPECT_NO_ALLOCATION({
        rig.d.setTime(0.9f);
        rig.d.setTone(0.1f);
        rig.d.setPingPong(true);
        rig.d.setTempo(133, 96000);
        rig.d.process(l.data(), r.data(), 512, 2);
        rig.d.setEnabled(false);
        rig.d.process(l.data(), r.data(), 512, 2);
        rig.d.process(l.data(), r.data(), 512, 2); // the fade ends and the lines clear
        rig.d.setEnabled(true);
        rig.d.setTone(0.9f);
        rig.d.process(l.data(), l.data(), 512, 1);
    });
}

namespace {

// The engine's output with the delay on and with it off, alike otherwise: both settle in
// silence first (the delay's time ramps and write fade done), then sound from sample 0 on,
// by a short MIDI In note or by the own clock when set() chose Internal. Asked to, the
// "wet" engine keeps the delay as set() left it.
struct EchoRun {
    std::vector<float> wet, dry;

    EchoRun(double rate, const std::function<void(BrakmorSynth&)>& set, bool delayAsSet = false)
    {
        for (std::vector<float>* out : {&wet, &dry}) {
            BrakmorSynth s;
            s.prepare(rate, 256);
            s.setParameter(kSyncType, 2.0 / 3.0);
            set(s);
            if (out == &dry || !delayAsSet)
                s.setParameter(kDelay, out == &wet ? 1.0 : 0.0);
            const bool internalClock = s.getParameter(kSyncType) == float(1.0 / 3.0);
            float l[256], r[256];
            for (int b = 0; b < 1000; ++b)
                s.processBlock(l, r, 256);
            if (internalClock)
                s.restartTransport();
            else
                s.noteOn(48, 100, 0);
            for (int b = 0; b < 400; ++b) {
                if (b == 4 && !internalClock)
                    s.noteOff(48, 0, 0);
                s.processBlock(l, r, 256);
                out->insert(out->end(), l, l + 256);
            }
        }
    }
    // Where the first echo lands: the first sample the delay changed, or -1.
    long firstEcho() const
    {
        for (size_t i = 0; i < wet.size(); ++i)
            if (wet[i] != dry[i])
                return long(i);
        return -1;
    }
};

} // namespace

TEST(StereoDelayInEngine, ParametersAndTempoReachTheDelay)
{
    // Off at first.
    EXPECT_EQ(EchoRun(
                  44100, [](BrakmorSynth&) {}, true)
                  .firstEcho(),
              -1);
    // Synced, time 0.5, 120 BPM; then the whole time; then free at its shortest.
    EXPECT_EQ(EchoRun(44100, [](BrakmorSynth&) {}).firstEcho(), 11025);
    EXPECT_EQ(EchoRun(44100, [](BrakmorSynth& s) { s.setParameter(kDelayTime, 1.0); }).firstEcho(), 44100);
    EXPECT_EQ(EchoRun(44100,
                      [](BrakmorSynth& s) {
                          s.setParameter(kDelaySync, 0.0);
                          s.setParameter(kDelayTime, 0.0);
                      })
                  .firstEcho(),
              176);
    // Delay Tune shapes the echoes.
    const auto tuned = [](float tune) {
        return EchoRun(44100,
                       [tune](BrakmorSynth& s) {
                           s.setParameter(kDelaySync, 0.0);
                           s.setParameter(kDelayTime, 0.0);
                           s.setParameter(kDelayTune, tune);
                       })
            .wet;
    };
    EXPECT_NE(tuned(0.9f), tuned(0.5f));

    // In the internal mode the delay follows Internal Tempo, at every rate; a time that is
    // no number changes nothing.
    const auto internal60 = [](BrakmorSynth& s) {
        s.setParameter(kDelaySync, 1.0);
        s.setParameter(kDelayTime, 0.5);
        s.setParameter(kSyncType, 1.0 / 3.0);
        s.setParameter(kInternalTempo, (60.0 - 40.0) / 260.0);
    };
    EXPECT_EQ(EchoRun(44100, internal60).firstEcho(), 22050);
    const auto preparedAt96k = [&](BrakmorSynth& s) {
        internal60(s);
        s.prepare(96000, 256);
    };
    EXPECT_EQ(EchoRun(44100, preparedAt96k).firstEcho(), 48000);
    EXPECT_EQ(EchoRun(44100,
                      [&](BrakmorSynth& s) {
                          preparedAt96k(s);
                          s.setParameter(kDelayTime, std::nan(""));
                      })
                  .firstEcho(),
              48000);

    // A feedback far above the top: the echoes never grow.
    EchoRun loud(44100, [](BrakmorSynth& s) {
        s.setParameter(kDelaySync, 0.0);
        s.setParameter(kDelayTime, 0.0);
        s.setParameter(kDelayVolume, 1.0);
        s.setParameter(kDelayTune, 0.9);
        s.setParameter(kDelayFeedback, 1e9);
    });
    double firstEchoes = 0.0, lastEchoes = 0.0;
    for (size_t i = 2000; i < 4000; ++i)
        firstEchoes = std::max(firstEchoes, double(std::fabs(loud.wet[i])));
    for (size_t i = loud.wet.size() - 2000; i < loud.wet.size(); ++i)
        lastEchoes = std::max(lastEchoes, double(std::fabs(loud.wet[i])));
    EXPECT_GT(firstEchoes, 0.0);
    EXPECT_LE(lastEchoes, firstEchoes);
}
