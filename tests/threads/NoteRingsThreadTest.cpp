#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "BrakmorSynth.h"
#include "EngineProbe.h"

// Built with ThreadSanitizer: a data race between the threads fails the run.
namespace {

TEST(SpscRing, EveryItemArrivesOnceAndInOrderAcrossThreads)
{
    SpscRing<MidiInEvent, 64> ring;
    constexpr int kItems = 200000;
    std::thread producer([&] {
        for (int k = 0; k < kItems; ++k) {
            const MidiInEvent e{MidiInEvent::kNoteOn, k, k * 3, k & 127};
            while (!ring.push(e))
                std::this_thread::yield();
        }
    });
    int expected = 0;
    MidiInEvent e;
    while (expected < kItems) {
        if (!ring.pop(e)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(e.note, expected);
        ASSERT_EQ(e.offset, expected * 3);
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(ring.empty());
}

struct AudioThread {
    BrakmorSynth synth;
    std::vector<float> left = std::vector<float>(256);
    std::vector<float> right = std::vector<float>(256);

    AudioThread()
    {
        synth.prepare(44100.0, 256);
        synth.setParameter(kSyncType, 2.0 / 3.0);
    }
    void block()
    {
        synth.hostTransport().sampleRate = 44100.0;
        synth.processBlock(left.data(), right.data(), 256);
    }
};

TEST(KeyboardNotes, ReachTheVoiceFromTheUserInterfaceThread)
{
    AudioThread audio;
    std::atomic<bool> done{false};
    std::thread ui([&] {
        for (int k = 0; k < 3000; ++k) {
            const int key = 36 + k % 60;
            while (!audio.synth.midiInNoteOn(key, 100))
                std::this_thread::yield();
            while (!audio.synth.midiInNoteOff(key, 100))
                std::this_thread::yield();
        }
        while (!audio.synth.midiInNoteOn(70, 100))
            std::this_thread::yield();
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        audio.block();
    ui.join();
    audio.block();
    EXPECT_EQ(probe(audio.synth).midiVoice.held.newest(), 70);
    EXPECT_EQ(probe(audio.synth).midiVoice.playing, 1);
    EXPECT_DOUBLE_EQ(probe(audio.synth).frequency, BrakmorSynth::noteFrequency[70 - 35]);
    int held = 0;
    for (int s : probe(audio.synth).midiVoice.held.stamp)
        held += s != 0;
    EXPECT_EQ(held, 1);
}

TEST(KeyboardNotes, HostNotesReachTheKeyboardDisplayOnTheUserInterfaceThread)
{
    AudioThread audio;
    constexpr int kBlocks = 2000;
    std::atomic<bool> done{false};
    std::thread ui([&] {
        int seen = 0;
        int expectedNote = 36;
        MidiInEvent shown[64];
        while (!done.load(std::memory_order_acquire) || seen < kBlocks) {
            if (!audio.synth.takeKeyboardNotes()) {
                std::this_thread::yield();
                continue;
            }
            const int n = audio.synth.takeKeyboardNotes(shown, 64);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(shown[i].note, expectedNote);
                expectedNote = 36 + (expectedNote - 35) % 60;
                ++seen;
            }
        }
    });
    int note = 36;
    for (int b = 0; b < kBlocks; ++b) {
        // Paced by the display so that none is dropped for a full ring.
        while (!probe(audio.synth).midiInDisplay.empty())
            std::this_thread::yield();
        audio.synth.noteOn(note, 100, 0);
        note = 36 + (note - 35) % 60;
        audio.block();
    }
    done.store(true, std::memory_order_release);
    ui.join();
}

} // namespace
