/*
 * Rings that carry MIDI events between threads are tested on their own and inside BrakmorSynth.
 * SpscRing alone must deliver every item once and in order. Through the synth, a user-interface
 * thread's keyboard notes must reach the voice, and notes the audio thread plays must reach the
 * keyboard display in order. AudioThread holds a prepared synth and renders one 256-frame block on
 * whichever thread calls block().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "BrakmorSynth.h"
#include "EngineRig.h"

// Built with ThreadSanitizer: a data race between the threads fails the run.
namespace {

TEST(SpscRing, EveryItemArrivesOnceAndInOrderAcrossThreads)
{
    // A 64-slot ring against 200000 items keeps the ring full or empty most of the time, so both
    // retry loops run often.
    SpscRing<MidiInEvent, 64> ring;
    constexpr int kItems = 200000;
    std::thread producer([&] {
        for (int k = 0; k < kItems; ++k) {
            // The second field is checked as note, and carries k up to 199999, far past any MIDI
            // note: here it serves only as a sequence number, with the third field, offset,
            // holding k * 3 as a second check.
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
    // Every item has been popped and the producer has finished, so nothing may remain.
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
            // Keys run 36 to 95 and wrap: k = 59 gives 95, k = 60 gives 36 again.
            const int key = 36 + k % 60;
            // A false return is retried: the note did not go in, so it must be offered again.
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
    // One more block after the join takes in the last note-on for key 70, pushed just before done
    // was set.
    audio.block();
    // Key 70 plays, and it alone is held: released, the voice fades out instead of going
    // back to another key.
    const auto sounds = [&] {
        return std::any_of(audio.left.begin(), audio.left.end(), [](float x) { return x != 0.0f; });
    };
    EXPECT_TRUE(sounds());
    // The table is indexed by key minus 35, so key 70 reads entry 35; the tolerance is 2e-5 of
    // that frequency.
    EXPECT_NEAR(tableOscillatorHz(audio.synth), BrakmorSynth::noteFrequency[70 - 35],
                BrakmorSynth::noteFrequency[70 - 35] * 2e-5);
    EXPECT_TRUE(audio.synth.midiInNoteOff(70, 100));
    for (int b = 0; b < 3; ++b)
        audio.block();
    // Only the left buffer of the last of the three blocks is checked, and all of it must be zero.
    EXPECT_FALSE(sounds());
}

TEST(KeyboardNotes, HostNotesReachTheKeyboardDisplayOnTheUserInterfaceThread)
{
    AudioThread audio;
    constexpr int kBlocks = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> shownSoFar{0};
    std::thread ui([&] {
        int seen = 0;
        int expectedNote = 36;
        MidiInEvent shown[64];
        while (!done.load(std::memory_order_acquire) || seen < kBlocks) {
            // Called with no arguments, its result serves only as a test for waiting notes before
            // the copy below.
            if (!audio.synth.takeKeyboardNotes()) {
                std::this_thread::yield();
                continue;
            }
            const int n = audio.synth.takeKeyboardNotes(shown, 64);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(shown[i].note, expectedNote);
                // The same wrap as the audio thread's: 36 goes to 37, and 95 goes back to 36 since
                // 60 % 60 is 0.
                expectedNote = 36 + (expectedNote - 35) % 60;
                ++seen;
            }
            shownSoFar.store(seen, std::memory_order_release);
        }
    });
    int note = 36;
    for (int b = 0; b < kBlocks; ++b) {
        // Paced by the display so that none is dropped for a full ring.
        while (shownSoFar.load(std::memory_order_acquire) < b)
            std::this_thread::yield();
        // Block b starts only once b notes have been shown, so the display is never more than one
        // note behind.
        audio.synth.noteOn(note, 100, 0);
        note = 36 + (note - 35) % 60;
        audio.block();
    }
    done.store(true, std::memory_order_release);
    ui.join();
}

} // namespace
