#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BassVoice.h"

// A run of samples (what the clock renders between its events) against the same samples
// stepped one by one: the run keeps its state in locals and leaves out what cannot move,
// and must still give every bit the steps give.

namespace {

constexpr double kGain = 0.75;

template <bool gateShut>
void run(BassVoice& v, float* out, int32_t from, int32_t to, float knob, bool accent, bool off, double& hz)
{
    auto none = [] {};
    switch (v.form()) {
    case 0:
        return v.renderRun<0, gateShut>(out, from, to, knob, accent, off, hz, kGain, none);
    case BassVoice::kSquareForm:
        return v.renderRun<BassVoice::kSquareForm, gateShut>(out, from, to, knob, accent, off, hz, kGain, none);
    case BassVoice::kTableForm:
        return v.renderRun<BassVoice::kTableForm, gateShut>(out, from, to, knob, accent, off, hz, kGain, none);
    default:
        return v.renderRun<BassVoice::kSquareForm | BassVoice::kTableForm, gateShut>(out, from, to, knob, accent, off,
                                                                                     hz, kGain, none);
    }
}

// One block in runs of at most a table sub-block, as the clock's quiet stretches go.
void renderInRuns(BassVoice& v, float* out, int32_t n, const BassVoice::Knobs& k, BassVoice::Note& note, double rate,
                  bool at44k)
{
    v.beginBlock(k, n, rate, note.frequency, at44k);
    for (int32_t j = 0; j < n; j += Wavetables::kSubBlock) {
        const int32_t end = std::min(n, j + Wavetables::kSubBlock);
        v.subBlockStart(j, note.frequency);
        if (note.off)
            run<true>(v, out, j, end, k.resonance, note.accent != 0, true, note.frequency);
        else
            run<false>(v, out, j, end, k.resonance, note.accent != 0, false, note.frequency);
    }
}

// The same block one sample at a time, in the order the clock's full test steps it.
void renderStepped(BassVoice& v, float* out, int32_t n, const BassVoice::Knobs& k, BassVoice::Note& note, double rate,
                   bool at44k)
{
    v.beginBlock(k, n, rate, note.frequency, at44k);
    for (int32_t j = 0; j < n; ++j) {
        if (!at44k)
            v.smoothResonance(k.resonance);
        v.advance(j, note.accent, note.off, note.frequency);
        if (note.off)
            v.gateOff();
        out[j] = v.output(j, rate, note.frequency, kGain);
    }
}

struct RunCase {
    double rate;
    bool wavetable;
    bool square;
    bool accent;
    bool glide = false;
    bool at44k = false; // a block at 44.1 kHz for a low host rate: the resonance per block
    bool twice = true;  // an accented note accented again soon after
};

} // namespace

TEST(BassVoiceRun, RendersTheBitsOfTheSampleSteps)
{
    std::vector<RunCase> cases;
    for (double rate : {44100.0, 96000.0})
        for (bool wavetable : {false, true})
            for (bool square : {false, true})
                for (bool accent : {false, true})
                    cases.push_back({rate, wavetable, square, accent});
    cases.push_back({44100.0, true, false, true, true});
    cases.push_back({96000.0, false, true, false, true});
    for (bool square : {false, true})
        for (bool twice : {false, true})
            cases.push_back({44100.0, false, square, true, false, true, twice});

    constexpr int32_t kBlock = 256;
    for (const RunCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << (c.wavetable ? " table" : " plain")
                                        << (c.square ? " square" : " saw") << (c.accent ? " accent" : "")
                                        << (c.glide ? " glide" : "") << (c.at44k ? " at44k" : "")
                                        << (c.twice ? "" : " once"));
        BassVoice::Knobs k;
        k.square = c.square;
        k.wavetable = c.wavetable;
        k.cutOff = 0.5f;
        k.resonance = 0.8f;
        k.envMod = 0.6f;
        k.decay = 0.4f;
        k.accent = 0.9f;
        BassVoice stepped, runs;
        BassVoice::Note a, b;
        for (BassVoice* v : {&stepped, &runs})
            v->prepare(c.rate, kBlock);
        // The second note finds the resonance settled. Its accent alone has gone from the
        // cutoff before it has from the level; an accent again soon after builds on the
        // sweep, so that its level settles long before its peak has gone.
        const int32_t second = int32_t(c.rate * 0.2) / kBlock * kBlock;
        const int32_t again = second + 12 * kBlock;
        const int32_t length = 3 * second;
        const int32_t gateAt = length * 5 / 6 / kBlock * kBlock;
        std::vector<float> x(static_cast<size_t>(length)), y(static_cast<size_t>(length));
        for (int32_t at = 0; at < length; at += kBlock) {
            if (at == 0 || at == second || (at == again && c.accent && c.twice)) {
                const double hz = at == 0 ? 220.0 : 110.0;
                stepped.play(a, hz, at != 0 && c.accent);
                runs.play(b, hz, at != 0 && c.accent);
            }
            if (at == second + kBlock && c.glide) {
                stepped.glide(a.frequency, 165.0, k.tuning, 5000);
                runs.glide(b.frequency, 165.0, k.tuning, 5000);
            }
            if (at == gateAt)
                a.off = b.off = 1;
            renderStepped(stepped, x.data() + at, kBlock, k, a, c.rate, c.at44k);
            renderInRuns(runs, y.data() + at, kBlock, k, b, c.rate, c.at44k);
        }
        EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(float)), 0);
        EXPECT_EQ(a.frequency, b.frequency);
        EXPECT_GT(*std::max_element(x.begin(), x.end()), 0.05f); // the comparison is not of silence
    }
}
