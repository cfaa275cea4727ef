// The object's byte chunk and the preset files it reads: valid fixtures, every truncation
// and random damage. A refused input must leave the whole state as it was.
#include <gtest/gtest.h>

#include "MessagePayloads.h"
#include "StandaloneRig.h"

#include <filesystem>
#include <random>

namespace {

// One fixture step: a note number plus slide and accent flags. The writers below emit the note as
// a signed byte and each flag as a single byte.
struct StepSpec {
    int note;
    bool slide, accent;
};

// Writes one pattern in the version-3 layout. A step takes 1 + 1 + 1 + 3 × 8 = 27 bytes, which is
// the 27 in the fresh-chunk size formula.
void programPattern(Bytes& b, int index, const std::vector<StepSpec>& steps, const std::string& name)
{
    // The count byte is the number of steps actually written. A four-step record reads back as a
    // pattern of length 4.
    b.u8(index).u8(int(steps.size()));
    for (const StepSpec& s : steps)
        b.le<int8_t>(int8_t(s.note)).u8(s.slide).u8(s.accent).le(0.25).le(0.75).le(0.125);
    // A length byte, then a fixed 127-byte name field, makes the 1 + 127 = 128 bytes per name in
    // the size formula.
    b.u8(int(name.size())).text(name.c_str(), 127);
}

// A version-3 chunk with two patterns: small enough to cut at every offset.
std::vector<uint8_t> smallProgramChunk(int paramCount = 42)
{
    Bytes b;
    // The header is version 3, a zero byte, then the parameter count. 42 is the number the object
    // exposes; a count of 43 is refused in VersionsAndCountsItCannotReadChangeNothing.
    b.u8(3).u8(0).u8(paramCount);
    for (int id = 0; id < paramCount; ++id)
        b.le(id == kSyncType ? 1.0f / 3.0f : id == kMidiAssign ? 1.0f : 0.25f);
    b.u8(2);
    // Pattern 3 has four steps: slide on step 0, accent on step 1, and both on step 3.
    programPattern(b, 3, {{13, true, false}, {0, false, true}, {60, false, false}, {25, true, true}}, "Three");
    programPattern(b, 10, {{1, false, false}, {2, false, false}}, "Ten");
    // This trailer is 4 + 4 + 3 × 8 = 32 bytes, the trailing 32 of the fresh-chunk size. The flags
    // read back as 0x1FF, and the third double, 0.75, becomes the always-import hidden setting.
    b.le<int32_t>(0x1FF).le<int32_t>(3).le(0.25).le(0.5).le(0.75);
    return b.b;
}

// Writes a pattern in the old layout, where each step is only its three bytes (note, slide,
// accent) with no doubles.
void legacyPattern(Bytes& b, int index, const std::vector<StepSpec>& steps, const std::string& name)
{
    b.u8(index).u8(int(steps.size()));
    for (const StepSpec& s : steps)
        b.le<int8_t>(int8_t(s.note)).u8(s.slide).u8(s.accent);
    b.u8(int(name.size())).text(name.c_str(), 127);
}

// Builds an old chunk. Version 1 has no second header byte; later versions carry a zero byte after
// the version, like the current layout. Each pattern gets index 5 + i, three steps and the name
// "Old".
std::vector<uint8_t> legacyChunk(int version, const std::vector<float>& values, int patterns = 1)
{
    Bytes b;
    b.u8(version);
    if (version > 1)
        b.u8(0);
    b.u8(int(values.size()));
    for (float v : values)
        b.le(v);
    // The pattern count may be zero; LegacyChunksScaleSyncTypeAndTurnLegacyOn shows such a chunk
    // is accepted.
    b.u8(patterns);
    for (int i = 0; i < patterns; ++i)
        legacyPattern(b, 5 + i, {{30, true, false}, {0, false, false}, {42, false, true}}, "Old");
    return b.b;
}

// Every value is 0.4, except sync type (1.0) and pattern trigger (0.9) when the list reaches those
// ids. The tests check that the 1.0 is rescaled by setChunk but not by readBankFile, and that the
// 0.9 is never taken.
std::vector<float> legacyValues(int count)
{
    std::vector<float> v(size_t(count), 0.4f);
    // The guards keep short lists in bounds, so a ten-value list stays all 0.4.
    if (count > int(kSyncType))
        v[kSyncType] = 1.0f;
    if (count > int(kPatternTrigger))
        v[kPatternTrigger] = 0.9f;
    return v;
}

// A rig whose state differs from every fixture, so any partial reading shows.
void changeEverything(StandaloneRig& rig)
{
    BrakmorSynth& e = rig.engine();
    // Six continuous parameters get 0.6, a value no fixture holds, so a partial load would show in
    // the chunk.
    for (int id : {kVolume, kCutOff, kResonance, kDelayTime, kDistoParam1, kVelocityThreshold})
        rig.object->setParameter(id, 0.6f);
    rig.object->setParameter(kDelaySync, 0.3f);
    // Only patterns 0, 7, …, 63 are touched. Pattern 14, for example, gets length 5 + 14 % 11 = 8,
    // note 7 + 14 = 21 on step 1, and the name "pattern 14", which the round trip checks.
    for (int i = 0; i < PatternBank::kCount; i += 7) {
        Pattern* p = e.patterns().getPattern(i);
        p->setLength(5 + i % 11);
        p->steps[1].writeNote(7 + i % 50);
        p->steps[2].accent = true;
        p->steps[3].fineTime = 0.125;
        p->setName("pattern " + std::to_string(i));
    }
    // The random flags and two hidden settings cover the chunk's trailer, not just its parameters
    // and patterns.
    e.setRandomFlags(0x55);
    rig.object->setHiddenParam(kViewSize, 0.5);
    rig.object->setHiddenParam(kAlwaysImportWithParam, 1.0);
}

TEST(StandaloneChunk, FreshChunkHasTheSizeItsLayoutImplies)
{
    StandaloneRig rig;
    const auto c = rig.chunk();
    ASSERT_EQ(c.size(), 36172u); // 3 + 168 + 1 + 64 x (2 + 27 x 16 + 128) + 32
    // Byte 0 is the version, byte 2 the parameter count, and byte 171 (3 + 42 × 4) the pattern
    // count of 64.
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(c[2], 42);
    EXPECT_EQ(c[171], 64);
}

TEST(StandaloneChunk, RoundTripRestoresParametersPatternsFlagsAndSettings)
{
    StandaloneRig a;
    changeEverything(a);
    // The groove set here is checked at the end through the position the next block gives step 1.
    a.object->setParameter(kGroove, 0.8f);
    const auto saved = a.chunk();

    StandaloneRig b;
    BrakmorSynth& e = b.engine();
    // Rig b is prepared and runs one block, so its steps already have positions before the load.
    // The test then shows that loading makes the next block place them again.
    e.prepare(44100.0, 64);
    float left[64], right[64];
    e.processBlock(left, right, 64); // the clock has placed the steps it plays
    // The chunks must differ first, or the equality after setChunk would prove nothing.
    ASSERT_NE(b.chunk(), saved);
    ASSERT_EQ(b.setChunk(saved), 1);
    EXPECT_EQ(b.chunk(), saved);
    EXPECT_EQ(b.engine().getRandomFlags(), 0x55);
    // One load refreshes the editor's random-flag view exactly once.
    EXPECT_EQ(b.editor.randomRefreshes, 1);
    EXPECT_EQ(b.object->getHiddenParam(kViewSize), 0.5);
    EXPECT_EQ(b.engine().patterns().getPattern(14)->name, "pattern 14");
    // The next block places the loaded steps afresh, with the groove.
    e.processBlock(left, right, 64);
    const Pattern& played = *e.editPattern();
    ASSERT_GE(played.length, 2);
    // The expected position is 0.25 + 0.8f × 0.09375 ≈ 0.325. The float 0.8f is widened to double
    // because the stored groove is not exactly 0.8.
    EXPECT_NEAR(played.steps[1].position, 0.25 + double(0.8f) * 0.09375, 1e-9);
}

TEST(StandaloneChunk, VersionsAndCountsItCannotReadChangeNothing)
{
    StandaloneRig rig;
    changeEverything(rig);
    const auto before = rig.chunk();
    auto v4 = smallProgramChunk();
    v4[0] = 4;
    auto v0 = smallProgramChunk();
    v0[0] = 0;
    // The refused inputs are version 4, version 0, a 43-parameter program chunk and a version-2
    // old chunk with 43 values.
    const std::vector<std::vector<uint8_t>> refused = {v4, v0, smallProgramChunk(43), legacyChunk(2, legacyValues(43))};
    for (const auto& c : refused)
        EXPECT_EQ(rig.setChunk(c), 0) << int(c[0]);
    // A raw call with real data but a size of 0, and one with a size of 16 but no data, are both
    // refused.
    EXPECT_EQ(rig.host.dispatch(effSetChunk, 0, 0, const_cast<uint8_t*>(before.data())), 0);
    EXPECT_EQ(rig.host.dispatch(effSetChunk, 0, 16, nullptr), 0);
    // After all the refusals, the state must still match the snapshot taken before them.
    EXPECT_EQ(rig.chunk(), before);
}

TEST(StandaloneChunk, ProgramChunkFixtureIsApplied)
{
    StandaloneRig rig;
    ASSERT_EQ(rig.setChunk(smallProgramChunk()), 1);
    const Pattern* p = rig.engine().patterns().getPattern(3);
    EXPECT_EQ(p->length, 4);
    EXPECT_EQ(p->name, "Three");
    EXPECT_EQ(p->steps[0].note, 13);
    EXPECT_TRUE(p->steps[0].slide);
    EXPECT_TRUE(p->steps[1].accent);
    EXPECT_EQ(p->steps[3].fineTime, 0.75);
    EXPECT_EQ(rig.engine().patterns().getPattern(10)->length, 2);
    EXPECT_EQ(rig.object->getParameter(kCutOff), 0.25f);
    // With sync type at 1/3 from the fixture, restarting the transport runs the internal clock.
    rig.engine().restartTransport();
    EXPECT_TRUE(rig.engine().internalClockPlaying()) << "Internal: the own clock starts";
    EXPECT_EQ(rig.engine().getRandomFlags(), 0x1FF);
    EXPECT_EQ(rig.object->getHiddenParam(kAlwaysImportWithParam), 0.75);
}

TEST(StandaloneChunk, LegacyChunksScaleSyncTypeAndTurnLegacyOn)
{
    for (int version : {1, 2}) {
        StandaloneRig rig;
        // Pattern trigger is set before the load, to show the load leaves it alone.
        rig.object->setParameter(kPatternTrigger, 0.1f);
        // The getter is read back instead of using 0.1, because the stored value may differ from
        // what was set.
        const float trigger = rig.object->getParameter(kPatternTrigger);
        ASSERT_EQ(rig.setChunk(legacyChunk(version, legacyValues(27))), 1) << version;
        // Old chunks store sync type 1.0, but it loads as 0.75. At that value the keyboard note is
        // played.
        EXPECT_FLOAT_EQ(rig.object->getParameter(kSyncType), 0.75f);
        EXPECT_TRUE(rig.engine().midiInNoteOn(60, 100)) << "MIDI In: the keyboard plays";
        EXPECT_EQ(rig.object->getParameter(kLegacy), 1.0f);
        EXPECT_EQ(rig.object->getParameter(kPatternTrigger), trigger) << "not taken from the chunk";
        EXPECT_FLOAT_EQ(rig.object->getParameter(kCutOff), 0.4f);
        const Pattern* p = rig.engine().patterns().getPattern(5);
        EXPECT_EQ(p->length, 3);
        EXPECT_EQ(p->name, "Old");
        EXPECT_EQ(p->steps[0].note, 30);
        EXPECT_TRUE(p->steps[2].accent);
    }
    StandaloneRig empty;
    // A 10-value chunk with no patterns loads successfully.
    EXPECT_EQ(empty.setChunk(legacyChunk(2, legacyValues(10), 0)), 1) << "no patterns is a valid chunk here";
}

// Every cut of a fixture is refused, and at the end the state is what it was.
void expectEveryCutRefused(const std::vector<uint8_t>& fixture, size_t lastCut)
{
    StandaloneRig rig;
    changeEverything(rig);
    const auto before = rig.chunk();
    for (size_t cut = 1; cut < lastCut; ++cut)
        ASSERT_EQ(rig.setChunk(std::vector<uint8_t>(fixture.begin(), fixture.begin() + long(cut))), 0) << cut;
    EXPECT_EQ(rig.chunk(), before);
}

TEST(StandaloneChunk, TruncatedChunksAreRefusedWhole)
{
    const auto program = smallProgramChunk();
    // Every proper prefix of the program chunk must be refused; the full length is not tried.
    expectEveryCutRefused(program, program.size());
    // Old chunks may end inside their last name field; a cut before it is refused.
    const auto legacy = legacyChunk(2, legacyValues(42), 2);
    // The old chunk is 172 + 2 × 139 = 450 bytes, so lastCut is 324 and cuts 1 to 323 are tried.
    // Cut 323 ends right after the last name's length byte. Cuts inside that 127-byte name are not
    // tried, because they may be read.
    expectEveryCutRefused(legacy, legacy.size() - 127 + 1);
}

TEST(StandaloneChunk, DamagedChunksAreReadOrRefusedWhole)
{
    // A fixed seed makes every run damage the same bytes.
    std::mt19937 random(20261214);
    for (const auto& fixture : {smallProgramChunk(), legacyChunk(2, legacyValues(42), 2)}) {
        StandaloneRig rig;
        auto before = rig.chunk();
        for (int round = 0; round < 1500; ++round) {
            auto damaged = fixture;
            // Each round overwrites 1 to 4 random bytes of a fresh copy with random values.
            const int hits = 1 + int(random() % 4);
            for (int h = 0; h < hits; ++h)
                damaged[random() % damaged.size()] = uint8_t(random());
            if (rig.setChunk(damaged) == 0) {
                ASSERT_EQ(rig.chunk(), before) << round;
            } else {
                // An accepted load becomes the new baseline that later refusals are compared
                // against.
                before = rig.chunk();
            }
        }
    }
}

TEST(StandaloneChunk, LongNamesAreCutOnACharacterBoundary)
{
    StandaloneRig rig;
    // 126 bytes, then a two-byte character across the 127-byte limit.
    rig.engine().patterns().getPattern(0)->setName(std::string(126, 'a') + "\xC3\xA9" + "tail");
    // The 125 'b' bytes plus the three-byte € would also end at byte 128, so the name is cut to
    // 125 bytes.
    rig.engine().patterns().getPattern(1)->setName(std::string(125, 'b') + "\xE2\x82\xAC");
    const auto c = rig.chunk();
    ASSERT_EQ(c.size(), 36172u);
    // This is 172 header bytes, then pattern 0's index and length bytes and its 16 steps of 27
    // bytes: offset 606.
    const size_t name0 = 172 + 2 + 27 * 16;
    EXPECT_EQ(c[name0], 126);
    EXPECT_EQ(c[name0 + 1 + 125], 'a');
    // The byte after the 126 kept bytes is zero; none of the é is written.
    EXPECT_EQ(c[name0 + 1 + 126], 0);
    // Pattern 0's 128 name bytes plus pattern 1's 2 + 432 bytes put its name length at 1168.
    const size_t name1 = name0 + 1 + 127 + 2 + 27 * 16;
    EXPECT_EQ(c[name1], 125);

    StandaloneRig other;
    ASSERT_EQ(other.setChunk(c), 1);
    // A reload gives back the cut name, so the cut is also what other programs see.
    EXPECT_EQ(other.engine().patterns().getPattern(0)->name, std::string(126, 'a'));
}

// Bank files.

PatternExportMessage exportRequest(const std::string& path, const std::string& extension)
{
    PatternExportMessage m;
    m.path = path;
    m.extension = extension;
    return m;
}

// Sends the request as the byte command "PatternExport", which writes path + "." + extension
// (mine.b303 below). ASSERT inside this void helper only leaves the helper.
void sendExport(StandaloneRig& rig, const std::string& path, const std::string& extension)
{
    const auto bytes = encodePatternExportMessage(exportRequest(path, extension));
    ASSERT_TRUE(bytes);
    rig.object->handleEditorMessage(Brakmor::kByteCommand, "PatternExport", 0.0f, int64_t(bytes->size()),
                                    bytes->data());
}

// The layout is an int64 version, 29 doubles for ids 0–28 (Nb Step 1.0, the rest 0.375), and 8
// doubles for ids 34–41. Then come int32 flags and an int32 pattern count. Each pattern has an
// int32 index and step count, and per step int32 note, slide and accent plus three doubles, then
// an int32 name length and the name.
std::vector<uint8_t> smallBankFile()
{
    Bytes b;
    b.le<int64_t>(3);
    for (int id = 0; id < 29; ++id)
        b.le(id == kNbStep ? 1.0 : 0.375);
    for (int id = 34; id < 42; ++id)
        b.le(0.5);
    b.le<int32_t>(0x3).le<int32_t>(2);
    for (int index : {2, 40}) {
        b.le<int32_t>(index).le<int32_t>(3);
        for (int s = 0; s < 3; ++s)
            b.le<int32_t>(10 + s).le<int32_t>(s == 1).le<int32_t>(0).le(0.5).le(0.25).le(1.0);
        b.le<int32_t>(4).text("Bank", 4);
    }
    return b.b;
}

TEST(StandaloneBank, ExportThenImportRestoresTheBankAndKeepsDelaySyncAsIs)
{
    TempFolder folder;
    StandaloneRig a;
    changeEverything(a);
    // The final comparison covers the whole chunk, hidden settings included, so these are put to
    // 0.
    a.object->setHiddenParam(kViewSize, 0.0);
    a.object->setHiddenParam(kAlwaysImportWithParam, 0.0);
    sendExport(a, folder.path() + "/mine", "b303");
    const std::string path = folder.path() + "/mine.b303";
    const auto file = readFile(path);
    // The file must be larger than 300 bytes.
    ASSERT_GT(file.size(), 300u);
    double delaySync = 0.0;
    // Each parameter is a double at 8 + 8 × id. Delay sync reads back as the 0.3 changeEverything
    // set; the name says export keeps it as is.
    std::memcpy(&delaySync, file.data() + 8 + 8 * kDelaySync, 8);
    EXPECT_FLOAT_EQ(float(delaySync), 0.3f);

    StandaloneRig b;
    EXPECT_TRUE(
        b.object->handleEditorMessage(Brakmor::kStringCommand, "importbank", 0.0f, int64_t(path.size()), path.c_str()));
    EXPECT_EQ(b.chunk(), a.chunk());
}

TEST(StandaloneBank, FixturesAreAppliedAndDamagedOnesChangeNothing)
{
    TempFolder folder;
    const std::string path = folder.path() + "/bank.b303";
    const auto bank = smallBankFile();
    {
        StandaloneRig rig;
        writeFile(path, bank);
        EXPECT_TRUE(rig.object->readBankFile(path));
        const Pattern* p = rig.engine().patterns().getPattern(40);
        EXPECT_EQ(p->length, 3);
        EXPECT_EQ(p->name, "Bank");
        EXPECT_EQ(p->steps[2].note, 12);
        EXPECT_TRUE(p->steps[1].slide);
        EXPECT_EQ(rig.engine().getRandomFlags(), 3);
        EXPECT_EQ(rig.object->getParameter(kCutOff), 0.375f);
        EXPECT_EQ(rig.engine().patterns().getPattern(0)->length, 16) << "Nb Step comes with the patterns only";
    }
    StandaloneRig rig;
    changeEverything(rig);
    const auto before = rig.chunk();
    // Every prefix is refused, from the empty file up to one byte short.
    for (size_t cut = 0; cut < bank.size(); ++cut) {
        writeFile(path, std::vector<uint8_t>(bank.begin(), bank.begin() + long(cut)));
        EXPECT_FALSE(rig.object->readBankFile(path)) << cut;
    }
    auto version = bank;
    version[0] = 4;
    auto badIndex = bank;
    // This offset is 8 + 37 × 8 for the version and parameters, then 8 for flags and count, which
    // lands on the first pattern's index. 64 is one past the last index of the 64-pattern bank.
    badIndex[8 + 37 * 8 + 8] = 64;
    for (const auto& bad : {version, badIndex}) {
        writeFile(path, bad);
        EXPECT_FALSE(rig.object->readBankFile(path));
    }
    // Neither an empty path nor a missing file loads.
    EXPECT_FALSE(rig.object->readBankFile(""));
    EXPECT_FALSE(rig.object->readBankFile(folder.path() + "/none.b303"));
    EXPECT_EQ(rig.chunk(), before);

    // An old bank file is an old chunk.
    writeFile(path, legacyChunk(2, legacyValues(42)));
    // The return value is not checked; the reads below show the old chunk was taken.
    rig.object->readBankFile(path);
    EXPECT_EQ(rig.engine().patterns().getPattern(5)->name, "Old");
    // Unlike setChunk, the bank reader keeps sync type at 1.0 and does not turn Legacy on.
    EXPECT_FLOAT_EQ(rig.object->getParameter(kSyncType), 1.0f) << "a bank's sync type is not rescaled";
    EXPECT_NE(rig.object->getParameter(kLegacy), 1.0f);
}

// NKS presets and VST 2 banks.

std::vector<uint8_t> nksFile(const std::vector<uint8_t>& chunk, int32_t version = 1, int otherChunks = 1)
{
    Bytes b;
    b.text("RIFF", 4).le<int32_t>(0).text("NIKS", 4);
    for (int i = 0; i < otherChunks; ++i)
        b.text("NISI", 4).le<int32_t>(3).text("abc", 4); // odd size, one pad byte
    b.text("PCHK", 4).le<int32_t>(int32_t(chunk.size()) + 4).le<int32_t>(version).append(chunk);
    return b.b;
}

// Big-endian fields: "CcnK", a byte count, "FBCh", 2, the four-character id, 1301, 1, a 128-byte
// empty field, then the chunk's size and the chunk itself.
std::vector<uint8_t> fxbFile(const std::vector<uint8_t>& chunk, const char* id = "bkm3")
{
    Bytes b;
    // 152 is the bytes from "FBCh" through the chunk-size field: 5 × 4 + 128 + 4.
    b.text("CcnK", 4).be32(uint32_t(chunk.size()) + 152).text("FBCh", 4).be32(2).text(id, 4).be32(1301).be32(1);
    b.text("", 128).be32(uint32_t(chunk.size())).append(chunk);
    return b.b;
}

TEST(StandalonePresetFiles, NksAndFxbFilesCarryAProgramChunk)
{
    TempFolder folder;
    StandaloneRig a;
    changeEverything(a);
    const auto saved = a.chunk();
    // Each case pairs a file name and its bytes with the member function that reads that format.
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool (Brakmor::*read)(const std::string&);
    } const files[] = {{"p.nksf", nksFile(saved, 1, 3), &Brakmor::readNksfFile},
                       {"p.fxb", fxbFile(saved), &Brakmor::readFxbFile}};
    for (const auto& f : files) {
        StandaloneRig b;
        const std::string path = folder.path() + "/" + f.name;
        writeFile(path, f.bytes);
        // The reader is called through a member pointer, so both formats share one loop.
        EXPECT_TRUE((b.object->*f.read)(path)) << f.name;
        EXPECT_EQ(b.chunk(), saved) << f.name;
        // Each file taken tells the host to update its display, exactly once.
        EXPECT_EQ(b.host.displayUpdates, 1) << f.name;
    }
}

TEST(StandalonePresetFiles, RefusedOrDamagedFilesChangeNothing)
{
    TempFolder folder;
    const auto small = smallProgramChunk();
    StandaloneRig rig;
    changeEverything(rig);
    const auto before = rig.chunk();
    // Byte 156 is the high byte of the big-endian chunk size. 0x7F there announces a chunk far
    // larger than the file.
    auto tooBig = fxbFile(small);
    tooBig[156] = 0x7F;
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool (Brakmor::*read)(const std::string&);
    } const refused[] = {
        {"v2.nksf", nksFile(small, 2), &Brakmor::readNksfFile},
        {"deep.nksf", nksFile(small, 1, 4), &Brakmor::readNksfFile},
        {"other.fxb", fxbFile(small, "bkm2"), &Brakmor::readFxbFile},
        {"big.fxb", tooBig, &Brakmor::readFxbFile},
    };
    for (const auto& f : refused) {
        const std::string path = folder.path() + "/" + f.name;
        writeFile(path, f.bytes);
        EXPECT_FALSE((rig.object->*f.read)(path)) << f.name;
    }
    // Each pair is a complete file and its reader. Every prefix, an empty path and a missing file
    // must all be refused.
    for (const auto& [bytes, read] : {std::make_pair(nksFile(small), &Brakmor::readNksfFile),
                                      std::make_pair(fxbFile(small), &Brakmor::readFxbFile)}) {
        const std::string path = folder.path() + "/cut";
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            writeFile(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
            EXPECT_FALSE((rig.object->*read)(path)) << cut;
        }
        EXPECT_FALSE((rig.object->*read)(""));
        EXPECT_FALSE((rig.object->*read)(folder.path() + "/missing"));
    }
    EXPECT_EQ(rig.chunk(), before);
    // No refused file may notify the host.
    EXPECT_EQ(rig.host.displayUpdates, 0);
}

TEST(StandalonePresetFiles, DamagedFilesAreReadOrRefusedWhole)
{
    TempFolder folder;
    const std::string path = folder.path() + "/damaged";
    std::mt19937 random(1214);
    const auto small = smallProgramChunk();
    struct {
        std::vector<uint8_t> bytes;
        bool (Brakmor::*read)(const std::string&);
    } const files[] = {{smallBankFile(), &Brakmor::readBankFile},
                       {legacyChunk(2, legacyValues(42), 2), &Brakmor::readBankFile},
                       {nksFile(small, 1, 2), &Brakmor::readNksfFile},
                       {fxbFile(small), &Brakmor::readFxbFile}};
    for (const auto& f : files) {
        StandaloneRig rig;
        auto before = rig.chunk();
        for (int round = 0; round < 300; ++round) {
            auto damaged = f.bytes;
            // Each round damages 1 to 3 bytes.
            for (int h = 0, hits = 1 + int(random() % 3); h < hits; ++h)
                damaged[random() % damaged.size()] = uint8_t(random());
            writeFile(path, damaged);
            const int updates = rig.host.displayUpdates;
            const bool loaded = (rig.object->*f.read)(path);
            const auto after = rig.chunk();
            // A file the reader says it refused changed nothing; the NKS and VST 2 bank
            // readers tell the host when they took a chunk.
            if (!loaded) {
                ASSERT_EQ(after, before) << round;
            }
            // The bank reader is left out, because only the NKS and fxb readers notify the host.
            if (f.read != &Brakmor::readBankFile) {
                // The display count must change exactly when the reader reports a load.
                ASSERT_EQ(rig.host.displayUpdates != updates, loaded) << round;
            }
            // The baseline always moves to the state after the call. A refusal leaves it equal,
            // and an accepted load is the new reference.
            before = after;
        }
    }
}

} // namespace
