// Cost per output sample of the distortion models (three of them at 4x) and of the delay.
#include "BrakmorSynth.h"
#include "StereoDelay.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// The sources are 64 blocks long, so the read position always wraps on a block boundary.
constexpr int kBlock = 256;

// A 55 Hz sawtooth peaking at 0.8 whose level decays and restarts every 5512 samples; at i = 5511
// it is about 0.8 × e^-3, roughly 0.04.
std::vector<float> bassLine(int n, double rate)
{
    std::vector<float> v(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        phase += 55.0 / rate;
        // Keeping the phase in [0, 1) makes 2 * phase - 1 span -1 to 1.
        phase -= std::floor(phase);
        v[i] = static_cast<float>(0.8 * (2 * phase - 1) * std::exp(-3.0 * (i % 5512) / 5512.0));
    }
    return v;
}

// Reported as seconds per output sample (the column reads like "12.3n").
void perSample(benchmark::State& state, int64_t samplesPerIteration)
{
    // The iteration-invariant rate gives samples per second of real time; kInvert turns it into
    // seconds per sample.
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(samplesPerIteration),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

void BM_Distortion(benchmark::State& state)
{
    // The model index both sets kDistoSelect as index / 4 (0, 0.25 … 1) and indexes names below,
    // so the list must follow the DistoType order.
    const auto type = static_cast<DistoType>(state.range(0));
    const double rate = static_cast<double>(state.range(1));
    auto synth = std::make_unique<BrakmorSynth>();
    synth->prepare(rate, kBlock);
    synth->setParameter(kDistoSelect, static_cast<int>(type) / 4.0);
    synth->setParameter(kDistoParam1, 0.7);
    synth->setParameter(kDistoParam2, 0.6);
    const auto source = bassLine(kBlock * 64, rate);
    std::vector<float> left(kBlock), right(kBlock);
    size_t at = 0;
    for (auto _ : state) {
        std::copy(source.begin() + at, source.begin() + at + kBlock, left.begin());
        synth->processDistortion(left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(right.data());
        // After 64 iterations the position is back at 0, so the copy never reads past the end of
        // the source.
        at = (at + kBlock) % source.size();
    }
    perSample(state, kBlock);
    static const char* names[] = {"Overdrive", "Clip Inferno (4x)", "Hot Valve (4x)", "Ultracrunch (4x)",
                                  "Bit Reducer"};
    state.SetLabel(names[type]);
}

void BM_Delay(benchmark::State& state)
{
    // The tone argument is in percent: 50 gives 0.5, which the label calls no tone, 20 gives 0.2
    // and 80 gives 0.8.
    const float tone = static_cast<float>(state.range(0)) / 100.0f;
    const double rate = static_cast<double>(state.range(1));
    auto delay = std::make_unique<StereoDelay>();
    delay->setSynced(true);
    delay->setTime(0.5f);
    delay->setFeedback(0.6f);
    delay->setWet(0.4f);
    delay->setTone(tone);
    delay->setPingPong(state.range(2) != 0);
    delay->prepare(rate, 120);
    delay->setEnabled(true);
    const auto source = bassLine(kBlock * 64, rate);
    std::vector<float> left(kBlock), right(kBlock);
    size_t at = 0;
    for (auto _ : state) {
        std::copy(source.begin() + at, source.begin() + at + kBlock, left.begin());
        // Both channels get the same input each block.
        std::copy(left.begin(), left.end(), right.begin());
        delay->process(left.data(), right.data(), kBlock, 2);
        benchmark::DoNotOptimize(right.data());
        at = (at + kBlock) % source.size();
    }
    perSample(state, kBlock);
    state.SetLabel(tone == 0.5f ? "no tone" : tone < 0.5f ? "low-pass tone" : "high-pass tone");
}

} // namespace

// 5 models × 2 rates here, and 3 tones × 2 rates × 2 ping-pong settings for the delay.
BENCHMARK(BM_Distortion)->ArgNames({"model", "rate"})->ArgsProduct({{0, 1, 2, 3, 4}, {44100, 96000}});
BENCHMARK(BM_Delay)->ArgNames({"tone", "rate", "pingpong"})->ArgsProduct({{50, 20, 80}, {44100, 96000}, {0, 1}});
