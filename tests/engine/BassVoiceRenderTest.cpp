#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineRig.h"
#include "SignalAnalysis.h"

namespace {

// An engine on its internal clock at 120 BPM, whose output is kept whole.
struct VoiceRig {
    EngineRig rig;
    std::vector<float> left;
    std::vector<float> right;

    explicit VoiceRig(double rate, int block = 256) : rig(rate, block) { rig.synth.setParameter(kVolume, 1.0); }

    Pattern& pattern() { return *rig.synth.editPattern(); }
    void set(ParamId id, double v) { rig.synth.setParameter(id, v); }
    void start()
    {
        rig.useSync(kInternal);
        rig.setInternalTempo(120.0);
        rig.synth.restartTransport();
    }
    void render(int64_t samples, int block = 256)
    {
        while (samples > 0) {
            const int n = int(std::min<int64_t>(block, samples));
            rig.renderBlock(n);
            left.insert(left.end(), rig.left.begin(), rig.left.begin() + n);
            right.insert(right.end(), rig.right.begin(), rig.right.begin() + n);
            samples -= n;
        }
    }
    std::vector<float> slice(int64_t from, int64_t to) const { return {left.begin() + from, left.begin() + to}; }
    double rmsOf(int64_t from, int64_t to) const { return signal_analysis::rms(left.data() + from, size_t(to - from)); }
};

// One note held: every step the same note with slide, so the voice glides onto itself.
void holdNote(Pattern& p, int note)
{
    p.setLength(16);
    for (int i = 0; i < 16; ++i) {
        p.setNote(i, note);
        p.setSlide(i, true);
        p.setAccent(i, false);
    }
}

void openSound(VoiceRig& v)
{
    v.set(kCutOff, 1.0);
    v.set(kResonance, 0.0);
    v.set(kEnvMod, 0.0);
    v.set(kDecay, 1.0);
    v.set(kAccent, 0.0);
}

double soundingHz(int note, double tuning)
{
    return BrakmorSynth::noteFrequency[note] / 4.0 * std::exp2(2.0 * tuning - 1.0);
}

} // namespace

struct PitchCase {
    double rate;
    bool wavetable;
    bool square;
};

class BassVoicePitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(BassVoicePitch, SoundsTheNoteTimesTheTuning)
{
    const PitchCase c = GetParam();
    for (int note : {1, 25, 60})
        for (double tuning : {0.0, 0.5, 1.0}) {
            SCOPED_TRACE(note);
            SCOPED_TRACE(tuning);
            VoiceRig v(c.rate);
            v.rig.synth.setWavetableOscillator(c.wavetable);
            holdNote(v.pattern(), note);
            openSound(v);
            v.set(kWaveform, c.square ? 1.0 : 0.0);
            v.set(kTuning, tuning);
            v.start();
            const double hz = soundingHz(note, tuning);
            const int64_t len = int64_t(c.rate * std::max(0.6, 24.0 / hz)); // enough periods to resolve
            v.render(len);
            const double got = signal_analysis::peakFrequency(v.slice(len / 6, len), c.rate, hz * 0.9, hz * 1.1);
            EXPECT_NEAR(got / hz, 1.0, 0.001);
        }
}

INSTANTIATE_TEST_SUITE_P(RatesAndOscillators, BassVoicePitch,
                         ::testing::Values(PitchCase{44100.0, false, false}, PitchCase{44100.0, false, true},
                                           PitchCase{44100.0, true, false}, PitchCase{44100.0, true, true},
                                           PitchCase{96000.0, false, false}, PitchCase{96000.0, true, true},
                                           PitchCase{96000.0, true, false}, PitchCase{96000.0, false, true}),
                         [](const auto& param) {
                             const PitchCase& c = param.param;
                             return std::to_string(int(c.rate)) + (c.wavetable ? "Wavetable" : "Analytic") +
                                    (c.square ? "Square" : "Saw");
                         });

TEST(BassVoiceRender, WavetableSawAtTheTopNoteIsFreeOfAliasing)
{
    for (bool wavetable : {true, false}) {
        VoiceRig v(44100.0);
        v.rig.synth.setOutputChannels(1); // the pan declick of every glide would modulate the level
        v.rig.synth.setWavetableOscillator(wavetable);
        holdNote(v.pattern(), 60);
        openSound(v);
        v.set(kTuning, 1.0);
        v.start();
        v.render(44100 * 2);
        const double db = signal_analysis::inharmonicEnergyDb(v.slice(22050, 22050 + 65536), 44100.0,
                                                              soundingHz(60, 1.0));
        if (wavetable)
            EXPECT_LT(db, -50.0);
        else
            EXPECT_GT(db, -50.0); // the analytic saw aliases: the measure sees it
    }
}

TEST(BassVoiceRender, GlideReachesItsTargetWithoutADip)
{
    VoiceRig v(44100.0);
    Pattern& p = v.pattern();
    holdNote(p, 13);
    p.setSlide(0, true);
    p.setNote(1, 25); // an octave up
    p.setSlide(1, false);
    p.setNote(2, 0);
    openSound(v);
    v.start();
    // Step 1 starts at sample 5513 (position 0.25 beat); the glide takes int(5512.5) samples.
    // The table oscillator's pitch (to 1/65536 octave) is the one of the last block's start.
    v.render(5513);
    EXPECT_NEAR(tableOscillatorHz(v.rig.synth) / BrakmorSynth::noteFrequency[13], 1.0, 2e-5);
    // In blocks of 8 up to the rest at step 2: the last one starts 8 samples before the end
    // of the glide, an octave in 5512 samples.
    v.render(5512, 8);
    EXPECT_NEAR(tableOscillatorHz(v.rig.synth) / BrakmorSynth::noteFrequency[25], std::exp2(-8.0 / 5512.0), 2e-5);
    // No retrigger and no closed gate across the step boundary: the level holds.
    const double before = v.rmsOf(3000, 5500);
    for (int64_t w = 5000; w < 5513 + 2000; w += 250)
        EXPECT_GT(v.rmsOf(w, w + 500), 0.7 * before) << w;
}

TEST(BassVoiceRender, AccentRaisesLevelAndSweep)
{
    // Level, and brightness as the level of the first difference relative to the signal,
    // of a mid-pattern step.
    struct Measure {
        double level;
        double brightness;
    };
    auto run = [](bool accent) {
        VoiceRig v(44100.0);
        Pattern& p = v.pattern();
        p.setLength(16);
        for (int i = 0; i < 16; ++i) {
            p.setNote(i, 13);
            p.setSlide(i, false);
            p.setAccent(i, accent);
        }
        v.set(kAccent, 1.0);
        v.set(kResonance, 0.0);
        v.start();
        v.render(22050 * 4);
        const int64_t a = 5513 * 4;
        const auto s = v.slice(a, a + 2048);
        std::vector<float> diff(s.size());
        for (size_t i = 1; i < s.size(); ++i)
            diff[i] = s[i] - s[i - 1];
        const double level = signal_analysis::rms(s.data(), s.size());
        return Measure{level, signal_analysis::rms(diff.data(), diff.size()) / level};
    };
    const Measure plain = run(false);
    const Measure accented = run(true);
    EXPECT_GT(accented.level, 1.3 * plain.level);
    EXPECT_GT(accented.brightness, 1.2 * plain.brightness);
}

TEST(BassVoiceRender, GateClosesTheNoteWhereTheClockSays)
{
    for (double gate : {0.5, 0.9}) {
        SCOPED_TRACE(gate);
        VoiceRig v(44100.0);
        Pattern& p = v.pattern();
        p.setLength(16);
        for (int i = 0; i < 16; ++i) {
            p.setNote(i, 13);
            p.setSlide(i, false);
            p.setAccent(i, false);
        }
        v.set(kGate, gate);
        v.start();
        v.render(5513 * 3);
        // Second step: it starts at 5513; the gate closes once 0.5263 K - offset samples remain.
        const int k = 5512;
        const int offset = int(float(int(22050 * -0.25 * 2 / 5)) * (2.0f * float(gate) - 1.0f));
        const int closeAt = 5513 + int(std::ceil(k - (offset + k * 0.52631581)));
        const double open = v.rmsOf(closeAt - 600, closeAt - 100);
        EXPECT_GT(open, 0.01);
        EXPECT_GT(v.rmsOf(closeAt - 200, closeAt), 0.5 * open);
        EXPECT_LT(v.rmsOf(closeAt + 800, closeAt + 1000), 0.1 * open);
    }
}

TEST(BassVoiceRender, RestsSilenceTheOscillator)
{
    VoiceRig v(44100.0);
    Pattern& p = v.pattern();
    p.setLength(16);
    for (int i = 0; i < 16; ++i)
        p.setNote(i, 0);
    v.start();
    v.render(44100);
    EXPECT_EQ(signal_analysis::peakAbs(v.left.data(), v.left.size()), 0.0);
}

TEST(BassVoiceRender, EveryRateRendersWithoutAllocating)
{
    const double rates[] = {8000.0,  11025.0, 16000.0, 22050.0,  32000.0, 44100.0,
                            48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
    for (size_t k = 0; k < std::size(rates); ++k) {
        const double rate = rates[k];
        const bool square = k % 2 == 1;
        {
            SCOPED_TRACE(rate);
            VoiceRig v(rate, 512);
            v.rig.countAllocations = true;
            v.set(kWaveform, square ? 1.0 : 0.0);
            v.set(kLegacy, 1.0);
            v.start();
            v.render(int64_t(rate * 0.7), 500);
            v.set(kWaveform, square ? 0.0 : 1.0); // rebinds the oscillator inside a block
            v.set(kTuning, 1.0);
            v.rig.synth.applyPitchBend(1.0); // an octave up
            v.render(int64_t(rate * 0.3), 77);
            EXPECT_EQ(v.rig.allocations, 0);
            bool finite = true;
            for (float x : v.left)
                finite = finite && std::isfinite(x);
            EXPECT_TRUE(finite);
            EXPECT_GT(signal_analysis::rms(v.left.data(), v.left.size()), 0.02);
        }
    }
}

TEST(BassVoiceRender, GlideOvershootStaysInsideTheTable)
{
    // A slide into a far note with a long pattern tail keeps the frequency climbing after
    // its target; with bend and tuning at their top the oscillator must stay bounded.
    VoiceRig v(22050.0);
    Pattern& p = v.pattern();
    p.setLength(2);
    p.setNote(0, 1);
    p.setSlide(0, true);
    p.setNote(1, 60);
    p.setSlide(1, true);
    v.set(kTuning, 1.0);
    v.rig.synth.applyPitchBend(1.0); // an octave up
    v.start();
    v.render(22050 * 3);
    const int64_t pos = v.rig.synth.oscillatorTables()->getResampler().getPlaybackPos() >> 32;
    EXPECT_GE(pos, 0);
    EXPECT_LT(pos, Wavetables::kTableLen);
    for (float x : v.left)
        ASSERT_TRUE(std::isfinite(x));
}
