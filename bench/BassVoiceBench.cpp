// Cost of the voice on its own, without the clock and the effects (compare BM_Voice).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BassVoicePhrase.h"

namespace {

// Times only the render call with steady_clock, so the loop's own bookkeeping stays out of the
// counters.
void BM_BassVoiceAlone(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const int block = int(state.range(1));
    // The osc argument is a bit mask: bit 0 picks the wavetable oscillator and bit 1 the square
    // wave, so 3 means wavetable square.
    const bool wavetable = state.range(2) & 1;
    const bool square = state.range(2) & 2;
    BassVoicePhrase phrase(rate, block, square, wavetable);

    std::vector<float> out(static_cast<size_t>(block));
    int64_t done = 0;
    double worst = 0.0;
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        phrase.render(out.data(), block);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        worst = std::max(worst, us);
        total += us;
        benchmark::DoNotOptimize(out.data());
        done += block;
    }
    // Clamped to one frame so an empty run cannot divide by zero; 1000 blocks of 256 taking 2560
    // us in all give 2560 * 1000 / 256000 = 10 ns per sample.
    const double frames = double(std::max<int64_t>(done, 1));
    state.counters["ns_per_sample"] = total * 1000.0 / frames;
    state.counters["worst_block_us"] = worst;
    state.SetLabel(std::string(wavetable ? "wavetable " : "analytic ") + (square ? "square" : "saw"));
}

} // namespace

// That is 2 rates × 3 block sizes × 4 oscillator choices, 24 runs in all.
BENCHMARK(BM_BassVoiceAlone)
    ->ArgNames({"rate", "block", "osc"})
    ->ArgsProduct({{44100, 96000}, {32, 256, 1024}, {0, 1, 2, 3}})
    ->MinTime(0.2)
    ->UseRealTime();
