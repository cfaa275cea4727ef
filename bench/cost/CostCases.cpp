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

// Plays until everything has settled, then measures the steady state, a parameter
// change, or both (in that order).
int settledAndChanged(BrakmorSynth& synth, bool distorted, double rate, int block, const char* phase,
                      std::vector<float>& l, std::vector<float>& r)
{
    const bool steady = std::strcmp(phase, "change") != 0;
    const bool change = std::strcmp(phase, "steady") != 0;
    const double loop = 16 * 15.0 / kTempo * rate; // sixteen sixteenths
    const int64_t settle = wholeBlocks(kSettleSeconds * rate, block);
    const int64_t steadyLength = wholeBlocks(2.0 * loop, block);
    const int64_t changeLength = wholeBlocks(2.0 * rate, block);
    float sum = renderFor(synth, block, settle, l, r);
    if (steady) {
        sum += measuredSteady(synth, block, steadyLength, l, r);
        std::printf("steady samples %lld\n", static_cast<long long>(steadyLength));
    }
    if (change) {
        sum += distorted ? measuredChange(synth, kDistoParam1, kChangedDrive, block, changeLength, l, r)
                         : measuredChange(synth, kResonance, kChangedResonance, block, changeLength, l, r);
        std::printf("change samples %lld\n", static_cast<long long>(changeLength));
    }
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
                             "[times | steady|change|both [factory|sixteen]]\n");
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
    auto synth = std::make_unique<BrakmorSynth>();
    const bool distorted = configure(*synth, what, rate, block);
    std::vector<float> l(static_cast<size_t>(block), 0.0f), r(static_cast<size_t>(block), 0.0f);
    const char* phase = argc > 4 ? argv[4] : "";
    if (std::strcmp(phase, "steady") == 0 || std::strcmp(phase, "change") == 0 || std::strcmp(phase, "both") == 0) {
        const char* pattern = argc > 5 ? argv[5] : "factory";
        if (std::strcmp(pattern, "sixteen") == 0)
            writeSixteenSteps(*synth);
        else if (std::strcmp(pattern, "factory") != 0) {
            std::fprintf(stderr, "brakmor_cost: pattern %s is neither factory nor sixteen\n", pattern);
            return 2;
        }
        return settledAndChanged(*synth, distorted, rate, block, phase, l, r);
    }
    if (std::strcmp(phase, "times") == 0) {
        blockTimes(*synth, block, rate, l, r);
        return 0;
    }
    const float sum = measuredRender(*synth, block, l, r);
    std::printf("samples %d (%g)\n", (kSamples + block - 1) / block * block, double(sum));
    return 0;
}
