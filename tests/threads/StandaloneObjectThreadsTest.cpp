// The standalone program's plug-in object between its window thread (the editor's link, its
// idle, chunks) and the audio thread (events and blocks), under ThreadSanitizer.
#include "BrakmorVst2.h"
#include "MessagePayloads.h"
#include "StandaloneControllerLink.h"
#include "TempFolder.h"
#include "Vst2MidiList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Answers 2400 to audioMasterVersion and 0 to every other opcode, so the object gets no time info
// and any automation it reports is simply dropped.
intptr_t silentHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Counts what reaches the editor; called on the window thread only.
class CountingEditor : public BrakmorEditorPort {
public:
    void setParameter(int32_t, float) override { ++parameters; }
    bool onHiddenParamChanged(int32_t, double) override { return true; }
    void showPattern(const PatternMessage& m) override
    {
        ++patterns;
        lastLength = m.length;
    }
    // Adds the event count, not the call count, so one call carrying three notes adds 3.
    void showKeyboardNotes(const MidiInEvent*, int32_t count) override { notes += count; }
    void setDistortionLabel(int32_t) override {}
    void setRandomFlags(int32_t) override {}
    void refreshRandomFlags() override {}
    int parameters = 0;
    int patterns = 0;
    int notes = 0;
    int32_t lastLength = 0;
};

// The window thread drives the object through the controller link while a second thread plays
// blocks, and the checks after the join show which side's values won.
TEST(StandaloneObjectThreads, EditorCommandsAndParametersMeetTheAudioThread)
{
    ScopedRegistry registry;
    auto* object = new Brakmor(silentHost);
    AEffect* effect = object->getAeffect();
    CountingEditor editor;
    object->setEditorPort(&editor);
    StandaloneControllerLink link(object);
    object->setParameter(kMidiAssign, 1.0f);
    object->setParameter(kSyncType, 2.0f / 3.0f); // MIDI In: the notes play
    // Rate and block size are set before mains are switched on, so the audio thread's first
    // processReplacing runs on a started object.
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::atomic<bool> running{true};
    // Holds the feedback value the audio thread sent most recently, so after the join the engine's
    // value can be checked against it.
    std::atomic<float> lastFeedback{0.0f};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        Vst2MidiList midi(3);
        for (int block = 0; running.load(); ++block) {
            // The note cycles through 40 to 51, for example block 13 gives 40 + 13 % 12 = 41, and
            // the note-off in slot 2 releases that same note.
            const uint8_t note = uint8_t(40 + block % 12);
            midi.set(0, 0x90, note, 100);
            midi.set(1, 0xB0, 21, uint8_t(block % 128)); // a controller mapped to the cut-off
            midi.set(2, 0x80, note, 0, 128);
            // Automation from the audio thread, as hosts send it, while the window sets others.
            effect->setParameter(effect, kDelayFeedback, float(block % 100) / 100.0f);
            // Stored right after the matching setParameter, and the loop only checks running
            // between blocks, so the last stored value is always the last one sent.
            lastFeedback.store(float(block % 100) / 100.0f);
            effect->dispatcher(effect, effProcessEvents, 0, 0, midi.vstEvents(), 0.0f);
            effect->processReplacing(effect, nullptr, outputs, 256);
        }
    });

    // Pattern 3 with this name is read back from the engine at the end, so the import has to
    // survive the concurrent chunk restores.
    PatternMessage imported;
    imported.index = 3;
    imported.length = 12;
    imported.name = "from the window";
    const auto importBytes = encodePatternMessage(imported);
    // 400 rounds with a 200 µs sleep each keep the window thread busy for at least 80 ms while
    // blocks play.
    for (int round = 0; round < 400; ++round) {
        // At round 150, for example, volume is 0.5 and the step count 22 / 64.
        link.setParam(kVolume, (round % 100) / 100.0);
        link.setParam(kNbStep, (round % 64) / 64.0);
        EXPECT_GE(link.getParamNormalized(kVolume), 0.0);
        const auto note = encodeStepEditMessage({round % 16, 1 + round % 60});
        link.sendBinaryMessage("SetNote", note.data(), uint32_t(note.size()));
        const auto pan = encodeStepValueMessage({0, round % 16, 0.25f});
        link.sendBinaryMessage("SetPan", pan.data(), uint32_t(pan.size()));
        // Odd rounds send a note-off and even rounds a note-on for key 50, so the keyboard path
        // sees both kinds.
        const auto key = encodeKeyboardNoteMessage({round % 2 ? 0x80 : 0x90, 50, 100, 0});
        link.sendBinaryMessage("midiFromUI", key.data(), uint32_t(key.size()));
        link.sendFloatMessage(round % 2 ? "RandomNote" : "ClearSlide", 1.0f);
        link.sendIntMessage(round % 3 ? "transposeup" : "copy", 0);
        link.sendIntMessage("random", round % 5 ? 1 : -1);
        link.sendIntMessage("GetRandomFlags", 1);
        link.sendBinaryMessage("PatternImport", importBytes.data(), uint32_t(importBytes.size()));
        const uint8_t zero = 0;
        link.sendBinaryMessage("needUpdateDisplay", &zero, 1);
        // Rounds 0, 50, ... 350 (eight in all) save a chunk and write it straight back; the bytes
        // are copied first so the restore reads from the test's own buffer, not from the one
        // effGetChunk pointed into.
        if (round % 50 == 0) {
            void* data = nullptr;
            const auto size = int32_t(effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f));
            std::vector<uint8_t> copy(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
            EXPECT_EQ(effect->dispatcher(effect, effSetChunk, 0, intptr_t(copy.size()), copy.data(), 0.0f), 1);
        }
        link.refreshEditor();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The last volume sent from the window thread; after the suspend the engine must hold exactly
    // 0.3.
    link.setParam(kVolume, 0.3);
    running.store(false);
    audio.join();
    // Suspending applies whatever was still queued.
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    link.refreshEditor();
    EXPECT_FLOAT_EQ(object->getEngine().getParameter(kVolume), 0.3f);
    // Feedback is only automated from the audio thread, so its last value must win over whatever
    // an earlier chunk restore carried.
    EXPECT_FLOAT_EQ(object->getEngine().getParameter(kDelayFeedback), lastFeedback.load());
    EXPECT_EQ(object->getEngine().patterns().getPattern(3)->name, "from the window");
    EXPECT_GT(editor.parameters, 0);
    EXPECT_GT(editor.patterns, 0);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

} // namespace
