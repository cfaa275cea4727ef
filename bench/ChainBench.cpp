// Cost per output sample of the whole chain: the voice playing the factory pattern, the
// distortion (Hot Valve at 4x) and the delay, stereo, in blocks of 256.
#include "BrakmorSynth.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

void BM_WholeChain(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const bool effects = state.range(1) != 0;
    constexpr int kBlock = 256;
    auto synth = std::make_unique<BrakmorSynth>();
    synth->prepare(rate, kBlock);
    synth->setParameter(kSyncType, 1.0 / 3.0); // internal clock
    synth->setParameter(kDistoSelect, 0.5);    // Hot Valve
    synth->setParameter(kDistoParam1, 0.6);
    synth->setParameter(kDisto, effects ? 1.0 : 0.0);
    synth->setParameter(kDelay, effects ? 1.0 : 0.0);
    synth->setParameter(kDelayFeedback, 0.5);
    synth->restartTransport();
    std::vector<float> left(kBlock), right(kBlock);
    for (auto _ : state) {
        synth->processBlock(left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.counters["per_sample"] = benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
    state.SetLabel(effects ? "voice + Hot Valve + delay" : "voice only");
}

} // namespace

BENCHMARK(BM_WholeChain)->ArgNames({"rate", "effects"})->ArgsProduct({{44100, 96000}, {1, 0}});
