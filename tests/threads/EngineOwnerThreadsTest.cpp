// The engine's owner when the audio thread pauses longer than its patience: the user-interface
// thread then applies the queue itself, and the two take turns without losing or reordering
// a change.
#include "BrakmorSynth.h"
#include "EngineOwner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(EngineOwnerThreads, TakeOversWhileTheAudioThreadPausesLoseAndReorderNothing)
{
    BrakmorSynth synth;
    synth.prepare(44100.0, 64);
    EngineOwner owner(synth);
    owner.activate();
    constexpr int kChanges = 3000;
    std::vector<int> applied; // written by whoever holds the engine
    applied.reserve(kChanges);
    int finished = 0; // user-interface thread

    std::atomic<bool> running{true};
    std::thread audio([&] {
        std::vector<float> left(64), right(64);
        for (int block = 0; running.load(std::memory_order_relaxed); ++block) {
            if (owner.beginBlock()) {
                synth.processBlock(left.data(), right.data(), 64);
                owner.endBlock();
            }
            // Now and then longer than the patience, so that the other thread takes over.
            std::this_thread::sleep_for(block % 40 == 39 ? 30ms : 100us);
        }
    });

    for (int i = 0; i < kChanges; ++i) {
        owner.change(
            makeEngineCommand([&applied, i](BrakmorSynth&) { applied.push_back(i); }, [&finished] { ++finished; }));
        if (i % 7 == 0)
            owner.collect();
        if (i % 500 == 250) {
            // A save sees every change asked before it, whoever applied them.
            const int32_t slot = (i / 500) % PatternBank::kCount;
            owner.change([slot, i](BrakmorSynth& engine) {
                engine.setParameter(kCutOff, double(i) / kChanges);
                engine.patterns().getPattern(slot)->steps[3].writeNote(1 + i % 60);
            });
            const SavedState& saved = owner.readable();
            EXPECT_EQ(saved.getParameter(kCutOff), float(double(i) / kChanges));
            EXPECT_EQ(saved.patternAt(slot)->steps[3].note, 1 + i % 60);
        }
        if (i % 500 == 0)
            owner.settle();
        std::this_thread::sleep_for(50us);
    }
    running.store(false);
    audio.join();
    owner.deactivate();
    EXPECT_EQ(finished, kChanges);
    ASSERT_EQ(int(applied.size()), kChanges);
    for (int i = 0; i < kChanges; ++i)
        ASSERT_EQ(applied[size_t(i)], i);
}

} // namespace
