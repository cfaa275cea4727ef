// Cost of the voice: a busy pattern rendered through the same path as brakmor-render.
//   ./build/bench/brakmor_bench
// Counters, from the time of each block: ns_per_sample (per output frame), rt_factor
// (seconds of audio per second of rendering), worst_block_us (slowest single block).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "OfflineRender.h"

namespace {

// Rests, accents, slides, two octaves.
void busyPattern(Pattern& p)
{
    const int notes[16] = {1, 13, 0, 25, 8, 20, 0, 15, 3, 25, 12, 0, 18, 6, 24, 10};
    p.setLength(16);
    for (int i = 0; i < 16; ++i) {
        p.setNote(i, notes[i]);
        p.setSlide(i, i % 3 == 1);
        p.setAccent(i, i % 4 == 2 || i == 9);
        p.setPan(i, 0.25f + 0.5f * float(i % 2));
    }
}

void BM_Voice(benchmark::State& state)
{
    RenderOptions o;
    o.rate = double(state.range(0));
    o.block = int(state.range(1));
    const bool wavetable = state.range(2) & 1;
    const bool square = state.range(2) & 2;

    BrakmorSynth synth;
    busyPattern(*synth.editPattern());
    setUpRender(synth, o);
    synth.setWavetableOscillator(wavetable);
    synth.setParameter(kWaveform, square ? 1.0 : 0.0);

    std::vector<float> left(size_t(o.block)), right(size_t(o.block));
    int64_t done = 0;
    double worst = 0.0;
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        renderBlock(synth, o, done, left.data(), right.data(), o.block);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        worst = std::max(worst, us);
        total += us;
        benchmark::DoNotOptimize(left.data());
        done += o.block;
    }
    const double frames = double(std::max<int64_t>(done, 1));
    state.counters["ns_per_sample"] = total * 1000.0 / frames;
    state.counters["rt_factor"] = (frames / o.rate) / std::max(total * 1e-6, 1e-12);
    state.counters["worst_block_us"] = worst;
    state.SetLabel(std::string(wavetable ? "wavetable " : "analytic ") + (square ? "square" : "saw"));
}

} // namespace

BENCHMARK(BM_Voice)
    ->ArgNames({"rate", "block", "osc"})
    ->ArgsProduct({{44100, 96000, 192000}, {32, 256, 1024}, {0, 1, 2, 3}})
    ->MinTime(0.2)
    ->UseRealTime();
