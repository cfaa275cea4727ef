// Instruction counts per output sample, for a counting tool rather than a clock:
//   valgrind --tool=callgrind --toggle-collect='*measured*' build/bench/brakmor_cost CASE RATE BLOCK
// Only the rendering (or the making of a second engine) is inside measured*; see
// bench/cost.sh, which runs every case and divides by the samples rendered.
// With "times" after the block size it renders without a counting tool and reports the
// median and the worst block's wall time instead.
#include "BassVoicePhrase.h"
#include "BrakmorSynth.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSamples = 1 << 16;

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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: brakmor_cost "
                             "saw|square|saw-analytic|square-analytic|voice|voice-square|voice-analytic|overdrive|clip|"
                             "valve|crunch|bits|delay|chain|engine [rate] [block] [times]\n");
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
    synth->prepare(rate, block);
    synth->setParameter(kSyncType, 1.0 / 3.0); // internal clock
    synth->setParameter(kInternalTempo, (130.0 - 40.0) / 260.0);
    const bool square = std::strncmp(what, "square", 6) == 0;
    synth->setParameter(kWaveform, square ? 1.0 : 0.0);
    if (std::strstr(what, "-analytic"))
        synth->setWavetableOscillator(false); // the plain oscillator, without the table
    const char* models[] = {"overdrive", "clip", "valve", "crunch", "bits"};
    for (int m = 0; m < 5; ++m) {
        if (std::strcmp(what, models[m]) == 0 || (m == kHotValve && std::strcmp(what, "chain") == 0)) {
            synth->setParameter(kDistoSelect, m / 4.0);
            synth->setParameter(kDistoParam1, 0.6);
            synth->setParameter(kDisto, 1.0);
        }
    }
    if (std::strcmp(what, "delay") == 0 || std::strcmp(what, "chain") == 0) {
        synth->setParameter(kDelay, 1.0);
        synth->setParameter(kDelayFeedback, 0.5);
    }
    synth->restartTransport();
    std::vector<float> l(static_cast<size_t>(block), 0.0f), r(static_cast<size_t>(block), 0.0f);
    if (argc > 4 && std::strcmp(argv[4], "times") == 0) {
        blockTimes(*synth, block, rate, l, r);
        return 0;
    }
    const float sum = measuredRender(*synth, block, l, r);
    std::printf("samples %d (%g)\n", (kSamples + block - 1) / block * block, double(sum));
    return 0;
}
