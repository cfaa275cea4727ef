// Every command of the standalone editor reaches the engine, and the engine's news reach a
// recording editor on the window thread.
#include <gtest/gtest.h>

#include "MessagePayloads.h"
#include "StandaloneRig.h"

#include <filesystem>

namespace {

// A helper for sending editor messages. Byte payloads go with their size, numbers in the integer
// slot, float commands with the value 1.0, and strings with a length.
struct Commands {
    StandaloneRig& rig;

    // The array overload takes the payload size N from the type.
    template <size_t N>
    void bytes(const char* name, const std::array<uint8_t, N>& payload)
    {
        rig.object->handleEditorMessage(Brakmor::kByteCommand, name, 0.0f, int64_t(N), payload.data());
    }
    void bytes(const char* name, const std::vector<uint8_t>& payload)
    {
        rig.object->handleEditorMessage(Brakmor::kByteCommand, name, 0.0f, int64_t(payload.size()), payload.data());
    }
    void number(const char* name, int64_t v)
    {
        rig.object->handleEditorMessage(Brakmor::kIntCommand, name, 0.0f, v, nullptr);
    }
    void real(const char* name) { rig.object->handleEditorMessage(Brakmor::kFloatCommand, name, 1.0f, 0, nullptr); }
    // The object's answer: whether the file the command names was loaded.
    bool text(const char* name, const std::string& s, int64_t length = -2)
    {
        // The default of −2 stands for the string's own size, so a test can pass −1 to send a
        // negative length.
        return rig.object->handleEditorMessage(Brakmor::kStringCommand, name, 0.0f,
                                               length == -2 ? int64_t(s.size()) : length, s.c_str());
    }
};

// Packs each step as note × 4 + slide × 2 + accent, so comparing vectors detects any change in any
// step. Note 20 with slide and accent, for example, packs to 83.
std::vector<int> notesOf(const Pattern* p)
{
    std::vector<int> v;
    for (const PatternStep& s : p->steps)
        v.push_back(s.note * 4 + s.slide * 2 + s.accent);
    return v;
}

Pattern& current(StandaloneRig& rig)
{
    return *rig.engine().editPattern();
}

TEST(StandaloneEditorCommands, StepEdits)
{
    StandaloneRig rig;
    Commands cmd{rig};
    Pattern& p = current(rig);
    ASSERT_EQ(p.length, 16);
    p.steps[3].writeNote(33);
    // Clearing the changed flag first means the check below sees only the flag SetNote raised.
    rig.engine().takePatternChanged();

    // SetNote with 0 clears the note but keeps 33 as lastNote.
    cmd.bytes("SetNote", encodeStepEditMessage({3, 0}));
    EXPECT_EQ(p.steps[3].note, 0);
    EXPECT_EQ(p.steps[3].lastNote, 33);
    EXPECT_TRUE(rig.engine().takePatternChanged());
    cmd.bytes("SetStep", encodeStepEditMessage({4, 48}));
    EXPECT_EQ(p.steps[4].note, 48);
    // Step 16 lies past the 16-step length and is still written. It reads back as 25 for the 20
    // sent.
    cmd.bytes("SetNote", encodeStepEditMessage({16, 20})); // beyond the length
    EXPECT_EQ(p.steps[16].note, 25);
    cmd.bytes("SetSlide", encodeStepEditMessage({2, 1}));
    EXPECT_TRUE(p.steps[2].slide);
    // 0x101 has low byte 1, which turns accent on; 0x100 has low byte 0, which turns it off.
    cmd.bytes("SetAccent", encodeStepEditMessage({2, 0x101}));
    EXPECT_TRUE(p.steps[2].accent);
    cmd.bytes("SetAccent", encodeStepEditMessage({2, 0x100})); // only the low byte counts
    EXPECT_FALSE(p.steps[2].accent);

    cmd.bytes("SetFineTime", encodeStepValueMessage({0, 5, 0.25f}));
    cmd.bytes("SetFineTune", encodeStepValueMessage({0, 5, 0.75f}));
    // A pan of 2.0 reads back as 1.0.
    cmd.bytes("SetPan", encodeStepValueMessage({0, 5, 2.0f}));
    EXPECT_EQ(p.steps[5].fineTime, 0.25);
    EXPECT_EQ(p.steps[5].fineTune, 0.75);
    EXPECT_EQ(p.steps[5].pan, 1.0);
    const auto shortRecord = encodeStepEditMessage({5, 0});
    // A value command given the 8-byte step-edit record changes nothing.
    cmd.bytes("SetFineTime", shortRecord); // 8 bytes: not a step value
    EXPECT_EQ(p.steps[5].fineTime, 0.25);
}

TEST(StandaloneEditorCommands, PatternImportExportAndDisplay)
{
    TempFolder folder;
    StandaloneRig rig;
    Commands cmd{rig};
    PatternMessage m;
    m.index = 7;
    m.length = 5;
    m.name = "Imported";
    m.steps[1].note = 44;
    // Importing a pattern replaces pattern 7 and notifies the host display once.
    cmd.bytes("PatternImport", encodePatternMessage(m));
    EXPECT_EQ(rig.engine().patterns().getPattern(7)->name, "Imported");
    EXPECT_EQ(rig.engine().patterns().getPattern(7)->steps[1].note, 44);
    EXPECT_EQ(rig.host.displayUpdates, 1);

    // Each known extension writes out.<ext>, while "xyz" writes no file.
    for (const char* ext : {"303", "pat", "phptr", "mid", "b303", "xyz"}) {
        PatternExportMessage request;
        request.path = folder.path() + "/out";
        request.extension = ext;
        cmd.bytes("PatternExport", *encodePatternExportMessage(request));
        EXPECT_EQ(std::filesystem::exists(folder.path() + "/out." + ext), std::string(ext) != "xyz") << ext;
    }

    current(rig).setName("Now");
    // needUpdateDisplay sends the current pattern (index 0, 16 steps, named "Now") to the editor
    // once.
    cmd.bytes("needUpdateDisplay", std::vector<uint8_t>{1});
    ASSERT_EQ(rig.editor.patterns.size(), 1u);
    EXPECT_EQ(rig.editor.patterns[0].name, "Now");
    EXPECT_EQ(rig.editor.patterns[0].length, 16);
    EXPECT_EQ(rig.editor.patterns[0].index, 0);
}

TEST(StandaloneEditorCommands, KeyboardPlaysTheMidiInVoice)
{
    StandaloneRig rig;
    Commands cmd{rig};
    rig.host.start();
    // Sync type 2/3 selects MIDI In, so a keyboard note from the window sounds.
    rig.object->setParameter(kSyncType, 2.0f / 3.0f);
    rig.host.process(256);
    // A note-on for note 45 at velocity 100. The block after it must reach a peak above 0.001.
    cmd.bytes("midiFromUI", encodeKeyboardNoteMessage({0x90, 45, 100, 0}));
    rig.host.process(256);
    float loudest = 0.0f;
    for (float v : rig.host.left)
        loudest = std::max(loudest, std::fabs(v));
    EXPECT_GT(loudest, 1e-3f);
}

TEST(StandaloneEditorCommands, LaneAndTransportCommands)
{
    StandaloneRig rig;
    Commands cmd{rig};
    Pattern& p = current(rig);
    p.steps[0].fineTune = 0.9;
    rig.engine().takePatternChanged();
    // ClearFineTune puts each step's fine tune back to 0.5 and marks the pattern changed.
    cmd.real("ClearFineTune");
    EXPECT_EQ(p.steps[0].fineTune, 0.5);
    EXPECT_TRUE(rig.engine().takePatternChanged());

    // An unknown float command also leaves the changed flag set.
    cmd.real("unknown");
    EXPECT_TRUE(rig.engine().takePatternChanged());

    rig.object->setParameter(kSyncType, 1.0f / 3.0f); // Internal
    // In Internal mode, play asks for a restart and runs the own clock; stop clears both.
    cmd.real("play");
    EXPECT_TRUE(rig.engine().restartPending());
    EXPECT_TRUE(rig.engine().internalClockPlaying());
    cmd.real("stop");
    EXPECT_FALSE(rig.engine().restartPending());
    EXPECT_FALSE(rig.engine().internalClockPlaying());
}

TEST(StandaloneEditorCommands, PatternOperationsAndRandomFlags)
{
    StandaloneRig rig;
    Commands cmd{rig};
    BrakmorSynth& e = rig.engine();

    cmd.number("SetRandomFlags", 0x1F);
    EXPECT_EQ(e.getRandomFlags(), 0x1F);
    // GetRandomFlags pushes the current flags to the editor once.
    cmd.number("GetRandomFlags", 1);
    EXPECT_EQ(rig.editor.randomFlags, std::vector<int32_t>{0x1F});

    e.patterns().getPattern(9)->steps[0].writeNote(50);
    e.patterns().getPattern(9)->setName("Keep");
    // clear empties pattern 9's steps but keeps its name.
    cmd.number("clear", 9);
    EXPECT_NE(e.patterns().getPattern(9)->steps[0].note, 50);
    EXPECT_EQ(e.patterns().getPattern(9)->name, "Keep");

    current(rig).steps[1].writeNote(37);
    // An index of −1 means the current pattern, here as the copy source.
    cmd.number("copy", -1);
    cmd.number("paste", 12);
    EXPECT_EQ(e.patterns().getPattern(12)->steps[1].note, 37);

    const auto before40 = notesOf(e.patterns().getPattern(40));
    cmd.number("random", 40);
    EXPECT_NE(notesOf(e.patterns().getPattern(40)), before40);
    const auto beforeCurrent = notesOf(&current(rig));
    cmd.number("random", -1); // no block to wait for: at once
    EXPECT_FALSE(e.randomizePending());
    EXPECT_NE(notesOf(&current(rig)), beforeCurrent);
    e.requestRandomize(); // as "RandomCustom" asks it of the next block
    const auto before5 = notesOf(e.patterns().getPattern(5));
    cmd.number("random", 5); // a request is pending
    EXPECT_EQ(notesOf(e.patterns().getPattern(5)), before5);
    e.cancelRandomize();
    // No check follows; an index of 99 names no pattern.
    cmd.number("random", 99); // no such pattern

    current(rig).steps[0].writeNote(20);
    // Transposing the current pattern moves its notes up one and back down.
    cmd.number("transposeup", -1);
    EXPECT_EQ(current(rig).steps[0].note, 21);
    cmd.number("transposedown", -1);
    EXPECT_EQ(current(rig).steps[0].note, 20);

    current(rig).steps[1].writeNote(21);
    // shiftleft moves step 1's note to step 0, and shiftright moves it back.
    cmd.number("shiftleft", -1);
    EXPECT_EQ(current(rig).steps[0].note, 21);
    cmd.number("shiftright", -1);
    EXPECT_EQ(current(rig).steps[1].note, 21);

    const auto before30 = notesOf(e.patterns().getPattern(30));
    cmd.number("randomall", 1);
    EXPECT_NE(notesOf(e.patterns().getPattern(30)), before30);
    cmd.number("clearall", 1);
    // After clearall, pattern 30's first step equals that of a fresh 16-step pattern.
    EXPECT_EQ(e.patterns().getPattern(30)->steps[0].note, Pattern(16).steps[0].note);
}

TEST(StandaloneEditorCommands, FileImportsByName)
{
    TempFolder folder;
    StandaloneRig source;
    source.engine().patterns().getPattern(3)->setName("From a file");
    source.object->setParameter(kCutOff, 0.7f);
    const auto chunk = source.chunk();
    Bytes fxb;
    // This hand-built fxb has a byte count of 0 and 1 in the 1301 field, and it is still read.
    fxb.text("CcnK", 4).be32(0).text("FBCh", 4).be32(2).text("bkm3", 4).be32(1).be32(1).text("", 128);
    fxb.be32(uint32_t(chunk.size())).append(chunk);
    Bytes nks;
    nks.text("RIFF", 4).le<int32_t>(0).text("NIKS", 4).text("PCHK", 4).le<int32_t>(int32_t(chunk.size()) + 4);
    nks.le<int32_t>(1).append(chunk);
    writeFile(folder.path() + "/a.fxb", fxb.b);
    writeFile(folder.path() + "/a.nksf", nks.b);
    // An export with no payload is sent first; nothing is checked about it.
    source.object->handleEditorMessage(Brakmor::kByteCommand, "PatternExport", 0.0f, 0, nullptr);
    PatternExportMessage request;
    request.path = folder.path() + "/a.b303";
    request.extension = "b303";
    const auto exportBytes = *encodePatternExportMessage(request);
    Commands{source}.bytes("PatternExport", exportBytes);

    for (const char* command : {"importfxb", "importnksf", "importbank"}) {
        StandaloneRig rig;
        Commands cmd{rig};
        // Index 6 of "importnksf" is 'n'. That picks the nksf file; the remaining command,
        // importbank, gets b303.
        const std::string ext = std::string(command) == "importfxb" ? "fxb" : command[6] == 'n' ? "nksf" : "b303";
        const std::string path = folder.path() + "/a." + ext;
        // A length of −1 loads nothing, even though the path exists.
        EXPECT_FALSE(cmd.text(command, path, -1)) << "a negative length is ignored";
        EXPECT_FALSE(cmd.text(command, path + ".missing")) << command;
        // Failed commands leave pattern 3's name as it was. Only the good path brings in the name
        // and cutoff.
        EXPECT_NE(rig.engine().patterns().getPattern(3)->name, "From a file") << command;
        EXPECT_TRUE(cmd.text(command, path)) << command;
        EXPECT_EQ(rig.engine().patterns().getPattern(3)->name, "From a file") << command;
        EXPECT_FLOAT_EQ(rig.object->getParameter(kCutOff), 0.7f) << command;
    }
}

TEST(StandaloneEditorCommands, IdleHandsTheEnginesNewsToTheEditor)
{
    StandaloneRig rig;
    rig.host.start();
    BrakmorSynth& e = rig.engine();
    rig.object->setParameter(kSyncType, 2.0f / 3.0f);
    // A first refresh consumes what is already pending, and the editor's record is then reset, so
    // only the news below is counted.
    rig.object->refreshEditorFromEngine();
    rig.editor = RecordingEditor{};

    // Two notes between two idles reach the keyboard display together.
    rig.host.sendEvents({{0, 0x90, 50, 100}, {10, 0x80, 50, 0}});
    rig.host.process(256);
    rig.object->refreshEditorFromEngine();
    // The note-on and note-off from one block arrive as one keyboard call holding both events.
    ASSERT_EQ(rig.editor.keyboard.size(), 1u);
    ASSERT_EQ(rig.editor.keyboard[0].size(), 2u);
    EXPECT_EQ(rig.editor.keyboard[0][0].type, MidiInEvent::kNoteOn);
    EXPECT_EQ(rig.editor.keyboard[0][1].note, 50);

    rig.object->setParameter(kSyncType, 1.0f); // Arp: a low host note asks for a pattern
    rig.host.sendEvents({{0, 0x90, 31, 100}});
    rig.host.process(256);
    rig.object->refreshEditorFromEngine();
    EXPECT_EQ(rig.object->getParameter(kPatternTrigger), 1.0f);
    // The idle already took the trigger note, so none is left. The pattern trigger is set to 1.0
    // and reported to the host as automation.
    EXPECT_EQ(e.takePatternTriggerNote(), -1);
    ASSERT_FALSE(rig.host.automated.empty());
    EXPECT_EQ(rig.host.automated.back(), std::make_pair(int32_t(kPatternTrigger), 1.0f));

    rig.object->setParameter(kDistoSelect, 0.75f);
    rig.host.process(256); // the audio thread hands the value to the engine
    e.markPatternChanged();
    rig.object->refreshEditorFromEngine();
    // After the block hands over distortion select 0.75, the refresh sends one label update, for
    // id 3, and consumes the changed flag.
    EXPECT_EQ(rig.editor.labels, std::vector<int32_t>{3});
    EXPECT_FALSE(e.takePatternChanged());
    // While the audio runs, its thread copies the pattern; the next idle shows it.
    EXPECT_TRUE(rig.editor.patterns.empty());
    rig.host.process(256);
    rig.object->refreshEditorFromEngine();
    EXPECT_EQ(rig.editor.patterns.size(), 1u);

    // Without an editor the flags wait.
    StandaloneRig bare(false);
    bare.engine().markPatternChanged();
    bare.object->refreshEditorFromEngine();
    // Without an editor, the refresh leaves the changed flag set.
    EXPECT_TRUE(bare.engine().takePatternChanged());
}

} // namespace
