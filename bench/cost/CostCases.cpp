// Instruction counts per output sample, for a counting tool rather than a clock:
//   valgrind --tool=callgrind --toggle-collect='*measured*' build/bench/brakmor_cost CASE RATE BLOCK
// Only the rendering (or the making of a second engine) is inside measured*; see
// bench/cost.sh, which runs every case and divides by the samples rendered.
// With "times" after the block size it renders without a counting tool and reports the
// median and the worst block's wall time instead.
// With "steady", "change" or "both" after the block size (then "factory" or "sixteen" for
// the pattern) the engine first plays unmeasured until every smoother and follower has
// settled; "steady" then measures two settled pattern loops (measuredSteady), "change"
// the 2 s after one parameter change (measuredChange: the first distortion knob, drive for
// most models, or the voice's resonance where no distortion plays), "both" the one after
// the other (for a counter that dumps its counts after measuredSteady, as cost.sh runs it).
// "timed" (then the pattern and a number of runs, 9 by default) plays the same stretches
// without a counter, each on a fresh engine, and prints each one's time per sample.
#include "BassVoicePhrase.h"
#include "BrakmorSynth.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSamples = 1 << 16;
constexpr double kTempo = 130.0;
// The first distortion knob before and after the change; the voice's resonance after it.
constexpr double kDrive = 0.6;
constexpr double kChangedDrive = 0.9;
constexpr double kChangedResonance = 0.6;
// Long enough for the slowest follower (Hot Valve's drive) to come to rest at every rate
// and block size.
constexpr double kSettleSeconds = 6.0;

// Renders the pattern in blocks and keeps the output alive.
__attribute__((noinline)) float measuredRender(BrakmorSynth& synth, int block, std::vector<float>& l,
                                               std::vector<float>& r)
{
    float sum = 0.0f;
    for (int done = 0; done < kSamples; done += block) {
        synth.processBlock(l.data(), r.data(), block);
        sum += l[0] + r[size_t(block - 1)];
    }
    return sum;
}

// The voice alone, without the clock and the effects.
__attribute__((noinline)) float measuredVoice(BassVoicePhrase& phrase, int block, std::vector<float>& l)
{
    float sum = 0.0f;
    for (int done = 0; done < kSamples; done += block) {
        phrase.render(l.data(), block);
        sum += l[0] + l[size_t(block - 1)];
    }
    return sum;
}

// Renders a stretch of the given length, unmeasured or under the two names cost.sh counts.
__attribute__((always_inline)) inline float renderFor(BrakmorSynth& synth, int block, int64_t samples,
                                                      std::vector<float>& l, std::vector<float>& r)
{
    float sum = 0.0f;
    for (int64_t done = 0; done < samples; done += block) {
        synth.processBlock(l.data(), r.data(), block);
        sum += l[0] + r[size_t(block - 1)];
    }
    return sum;
}

__attribute__((noinline)) float measuredSteady(BrakmorSynth& synth, int block, int64_t samples, std::vector<float>& l,
                                               std::vector<float>& r)
{
    return renderFor(synth, block, samples, l, r);
}

// The change itself is counted too (a few hundred instructions, nothing per sample); it also
// keeps the linker from folding the two measured functions into one.
__attribute__((noinline)) float measuredChange(BrakmorSynth& synth, uint32_t id, double value, int block,
                                               int64_t samples, std::vector<float>& l, std::vector<float>& r)
{
    synth.setParameter(id, value);
    return renderFor(synth, block, samples, l, r);
}

__attribute__((noinline)) BrakmorSynth* measuredMakeEngine()
{
    return new BrakmorSynth();
}

// Each block's time; the first second is left out so that start-up does not count.
void blockTimes(BrakmorSynth& synth, int block, double rate, std::vector<float>& l, std::vector<float>& r)
{
    const int warm = int(rate) / block;
    std::vector<double> us;
    for (int done = 0, i = 0; done < 4 * kSamples; done += block, ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        synth.processBlock(l.data(), r.data(), block);
        const auto t1 = std::chrono::steady_clock::now();
        if (i >= warm)
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    const double median = us[us.size() / 2];
    // The worst block also catches the scheduler of a busy machine; the 99th percentile less so.
    const double p99 = us[us.size() * 99 / 100];
    std::printf("median %.2f us, 99%% %.2f us, worst %.2f us (%.1fx the median), %.3f us per sample\n", median, p99,
                us.back(), us.back() / median, median / block);
}

// The tempo, the oscillator and the effects of a case; true when a distortion model plays.
bool configure(BrakmorSynth& synth, const char* what, double rate, int block)
{
    synth.prepare(rate, block);
    synth.setParameter(kSyncType, 1.0 / 3.0); // internal clock
    synth.setParameter(kInternalTempo, (kTempo - 40.0) / 260.0);
    const bool square = std::strncmp(what, "square", 6) == 0;
    synth.setParameter(kWaveform, square ? 1.0 : 0.0);
    if (std::strstr(what, "-analytic"))
        synth.setWavetableOscillator(false); // the plain oscillator, without the table
    const char* models[] = {"overdrive", "clip", "valve", "crunch", "bits"};
    bool distorted = false;
    for (int m = 0; m < 5; ++m) {
        if (std::strcmp(what, models[m]) == 0 || (m == kHotValve && std::strcmp(what, "chain") == 0)) {
            synth.setParameter(kDistoSelect, m / 4.0);
            synth.setParameter(kDistoParam1, kDrive);
            synth.setParameter(kDisto, 1.0);
            distorted = true;
        }
    }
    if (std::strcmp(what, "delay") == 0 || std::strcmp(what, "chain") == 0) {
        synth.setParameter(kDelay, 1.0);
        synth.setParameter(kDelayFeedback, 0.5);
    }
    synth.restartTransport();
    return distorted;
}

// A fixed pattern that exercises the sequencer more than the factory one: two octaves,
// three rests, accents, and a slide out of every third step (the phrase of the voice cases).
void writeSixteenSteps(BrakmorSynth& synth)
{
    constexpr int kNotes[16] = {1, 13, 0, 25, 8, 20, 0, 15, 3, 25, 12, 0, 18, 6, 24, 10};
    Pattern* p = synth.editPattern();
    p->setLength(16);
    for (int i = 0; i < 16; ++i) {
        p->setNote(i, kNotes[i]);
        p->setSlide(i, i % 3 == 1);
        p->setAccent(i, i % 4 == 2 || i == 9);
    }
    synth.patternsRewritten();
}

int64_t wholeBlocks(double samples, int block)
{
    return (int64_t(std::ceil(samples)) + block - 1) / block * block;
}

// The stretches measured after settling, each a whole number of blocks.
struct Stretches {
    int64_t settle = 0;
    int64_t steady = 0; // two pattern loops
    int64_t change = 0; // 2 s
};

Stretches stretchesAt(double rate, int block)
{
    const double loop = 16 * 15.0 / kTempo * rate; // sixteen sixteenths
    return {wholeBlocks(kSettleSeconds * rate, block), wholeBlocks(2.0 * loop, block), wholeBlocks(2.0 * rate, block)};
}

// The parameter change measured: the first distortion knob where a model plays, else the
// voice's resonance.
struct KnobChange {
    uint32_t id;
    double value;
};

KnobChange knobChange(bool distorted)
{
    return distorted ? KnobChange{kDistoParam1, kChangedDrive} : KnobChange{kResonance, kChangedResonance};
}

// Plays until everything has settled, then measures the steady state, a parameter
// change, or both (in that order).
int settledAndChanged(BrakmorSynth& synth, bool distorted, double rate, int block, const char* phase,
                      std::vector<float>& l, std::vector<float>& r)
{
    const bool steady = std::strcmp(phase, "change") != 0;
    const bool change = std::strcmp(phase, "steady") != 0;
    const Stretches n = stretchesAt(rate, block);
    float sum = renderFor(synth, block, n.settle, l, r);
    if (steady) {
        sum += measuredSteady(synth, block, n.steady, l, r);
        std::printf("steady samples %lld\n", static_cast<long long>(n.steady));
    }
    if (change) {
        const KnobChange knob = knobChange(distorted);
        sum += measuredChange(synth, knob.id, knob.value, block, n.change, l, r);
        std::printf("change samples %lld\n", static_cast<long long>(n.change));
    }
    std::printf("(%g)\n", double(sum));
    return 0;
}

// A case's engine, set up and with its pattern written; null for an unknown pattern.
std::unique_ptr<BrakmorSynth> makeCase(const char* what, double rate, int block, const char* pattern, bool& distorted)
{
    auto synth = std::make_unique<BrakmorSynth>();
    distorted = configure(*synth, what, rate, block);
    if (std::strcmp(pattern, "sixteen") == 0)
        writeSixteenSteps(*synth);
    else if (std::strcmp(pattern, "factory") != 0) {
        std::fprintf(stderr, "brakmor_cost: pattern %s is neither factory nor sixteen\n", pattern);
        return nullptr;
    }
    return synth;
}

// Renders a stretch as renderFor does, each block's wall time in its own slot.
float timedRender(BrakmorSynth& synth, int block, std::vector<float>& l, std::vector<float>& r, double* ns,
                  size_t blocks)
{
    float sum = 0.0f;
    for (size_t i = 0; i < blocks; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        synth.processBlock(l.data(), r.data(), block);
        const auto t1 = std::chrono::steady_clock::now();
        ns[i] = std::chrono::duration<double, std::nano>(t1 - t0).count();
        sum += l[0] + r[size_t(block - 1)];
    }
    return sum;
}

// Each block's median over the runs, summed: a run the machine interrupted spoils one
// block's figure, not the stretch's, while the stretch's own costly blocks (a note's
// start, the change) still count as often as they occur.
void printStretch(const char* name, std::vector<std::vector<double>>& runs, int block)
{
    double total = 0.0;
    std::vector<double> ns(runs.size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
        for (size_t k = 0; k < runs.size(); ++k)
            ns[k] = runs[k][i];
        std::nth_element(ns.begin(), ns.begin() + ptrdiff_t(ns.size() / 2), ns.end());
        total += ns[ns.size() / 2];
    }
    std::printf("%s ns per sample %.2f (%zu runs)\n", name, total / double(runs[0].size() * size_t(block)),
                runs.size());
}

// The stretches a counter measures, timed on a fresh engine each run; a first run, left out,
// warms the caches and the core's clock.
int timedStretches(const char* what, double rate, int block, const char* pattern, int runs)
{
    std::vector<float> l(static_cast<size_t>(block), 0.0f), r(static_cast<size_t>(block), 0.0f);
    const Stretches n = stretchesAt(rate, block);
    const size_t steadyBlocks = size_t(n.steady / block), changeBlocks = size_t(n.change / block);
    std::vector<std::vector<double>> steady(size_t(runs + 1), std::vector<double>(steadyBlocks));
    std::vector<std::vector<double>> change(size_t(runs + 1), std::vector<double>(changeBlocks));
    float sum = 0.0f;
    for (size_t k = 0; k < steady.size(); ++k) {
        bool distorted = false;
        auto synth = makeCase(what, rate, block, pattern, distorted);
        if (!synth)
            return 2;
        sum += renderFor(*synth, block, n.settle, l, r);
        sum += timedRender(*synth, block, l, r, steady[k].data(), steadyBlocks);
        const KnobChange knob = knobChange(distorted);
        synth->setParameter(knob.id, knob.value);
        sum += timedRender(*synth, block, l, r, change[k].data(), changeBlocks);
    }
    steady.erase(steady.begin());
    change.erase(change.begin());
    printStretch("steady", steady, block);
    printStretch("change", change, block);
    std::printf("(%g)\n", double(sum));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: brakmor_cost "
                             "saw|square|saw-analytic|square-analytic|voice|voice-square|voice-analytic|overdrive|clip|"
                             "valve|crunch|bits|delay|chain|engine [rate] [block] "
                             "[times | steady|change|both [factory|sixteen] | timed [factory|sixteen] [runs]]\n");
        return 2;
    }
    const char* what = argv[1];
    const double rate = argc > 2 ? std::atof(argv[2]) : 44100.0;
    const int block = argc > 3 ? std::max(1, std::atoi(argv[3])) : 256;
    if (std::strcmp(what, "engine") == 0) {
        // The first engine builds what all share; the second is the one measured.
        std::unique_ptr<BrakmorSynth> first(new BrakmorSynth());
        std::unique_ptr<BrakmorSynth> second(measuredMakeEngine());
        std::printf("samples 1\n");
        return 0;
    }
    if (std::strncmp(what, "voice", 5) == 0) {
        BassVoicePhrase phrase(rate, block, std::strstr(what, "-square") != nullptr,
                               std::strstr(what, "-analytic") == nullptr);
        std::vector<float> l(static_cast<size_t>(block), 0.0f);
        const float sum = measuredVoice(phrase, block, l);
        std::printf("samples %d (%g)\n", (kSamples + block - 1) / block * block, double(sum));
        return 0;
    }
    const char* phase = argc > 4 ? argv[4] : "";
    const char* pattern = argc > 5 ? argv[5] : "factory";
    if (std::strcmp(phase, "timed") == 0)
        return timedStretches(what, rate, block, pattern, argc > 6 ? std::max(1, std::atoi(argv[6])) : 9);
    std::vector<float> l(static_cast<size_t>(block), 0.0f), r(static_cast<size_t>(block), 0.0f);
    if (std::strcmp(phase, "steady") == 0 || std::strcmp(phase, "change") == 0 || std::strcmp(phase, "both") == 0) {
        bool distorted = false;
        auto synth = makeCase(what, rate, block, pattern, distorted);
        return synth ? settledAndChanged(*synth, distorted, rate, block, phase, l, r) : 2;
    }
    auto synth = std::make_unique<BrakmorSynth>();
    configure(*synth, what, rate, block);
    if (std::strcmp(phase, "times") == 0) {
        blockTimes(*synth, block, rate, l, r);
        return 0;
    }
    const float sum = measuredRender(*synth, block, l, r);
    std::printf("samples %d (%g)\n", (kSamples + block - 1) / block * block, double(sum));
    return 0;
}
