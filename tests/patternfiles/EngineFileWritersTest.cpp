/*
 * Exercises the engine's pattern file writers and the loader of the user's default pattern. The
 * fixture points XDG_DATA_HOME at a fresh temporary folder, so userDefaultPatternPath resolves
 * inside it and withDefaultPattern builds an engine the way a front end does. Each test fills an
 * engine or a hand-made PatternFile and writes it through one export. It then compares the bytes
 * with a golden file, reads them back with the matching importer, or loads them into a new engine
 * and inspects what it plays. The last two tests run every export in kExports under a full disk
 * and under different umasks, then check what is left on disk.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <tinyxml2.h>

#include "AblPatternReader.h"
#include "BrakmorPatternReader.h"
#include "BrakmorSynth.h"
#include "DefaultPattern.h"
#include "EngineFiles.h"
#include "FullDisk.h"
#include "GoldenFiles.h"
#include "PatternFile.h"
#include "PhoscyonPatternReader.h"
#include "ScopedUmask.h"
#include "UserPatternFolder.h"

namespace {

// The user's default pattern lives in a private data folder here.
class EngineFiles : public ::testing::Test {
protected:
    // tmp is constructed before this body runs, so its root folder already exists when it becomes
    // the data home; each test of this fixture gets its own.
    EngineFiles() { setenv("XDG_DATA_HOME", tmp.root().c_str(), 1); }

    // The folder the tests expect the default pattern loader to read under the data home; tests
    // that write a user default create it first.
    std::string userFolder() const { return tmp.path("Veldrinax/Brakmor/Patterns/USER"); }
    std::string userDefault() const { return userFolder() + "/userdefault.303"; }

    // A new engine given the user's default pattern, as a front's engine is.
    static std::unique_ptr<BrakmorSynth> withDefaultPattern()
    {
        // A fresh engine keeps its factory pattern when the reader returns nothing, for example
        // when no default file exists.
        auto e = std::make_unique<BrakmorSynth>();
        if (std::optional<DefaultPattern> p = readDefaultPattern(userDefaultPatternPath()))
            e->LoadDefaultPattern(std::move(*p));
        return e;
    }

    // A pattern with every kind of step: rests, accents, slides, octaves, fine values.
    static void shapePattern(BrakmorSynth& e)
    {
        Pattern* p = e.editPattern();
        p->setLength(12);
        // Twelve notes cover rests (0), both ends of the kept range (1 and 60), values in between
        // and a repeated 24 on steps 8 and 9.
        const int32_t notes[12] = {1, 0, 13, 25, 37, 49, 60, 0, 24, 24, 30, 12};
        for (int i = 0; i < 12; ++i) {
            p->setNote(i, notes[i]);
            // Slides on steps 1, 4, 7 and 10, plus step 8, so step 8 slides into the same note on
            // step 9.
            p->setSlide(i, i % 3 == 1 || i == 8);
            // Accents fall on steps 0, 4 and 8.
            p->setAccent(i, i % 4 == 0);
            // Fine tune climbs 0.0 to 0.9 in tenths and starts again at step 10; pan falls by 0.05
            // per step, from 1.0 down to 0.45 at step 11.
            p->setFineTune(i, 0.1f * float(i % 10));
            p->setFineTime(i, 0.25f);
            p->setPan(i, 1.0f - 0.05f * float(i));
        }
    }

    // Removed with its contents when the fixture is destroyed.
    TempFolder tmp;
};

// Finds a parameter of an imported pattern by id, the first match winning. nullopt means the file
// carried no value, so a comparison with a number fails instead of dereferencing nothing.
std::optional<double> param(const ImportedPattern& p, uint32_t id)
{
    for (const ParamSetting& s : p.params)
        if (s.id == id)
            return s.value;
    return std::nullopt;
}

} // namespace

TEST_F(EngineFiles, OwnFileOfA16StepPatternNamedBass)
{
    BrakmorSynth e;
    // savePatternFile takes the pattern name from the file's stem and also writes it back into the
    // state it was given, which the checks below rely on.
    SavedState s = e.savedState();
    const std::string factoryName = s.editPattern()->name;
    savePatternFile(s, tmp.path("Bass.303"));
    const std::vector<uint8_t> bytes = readBytes(tmp.path("Bass.303"));
    // A 16-step pattern gives a fixed file size, so a layout change fails here before the golden
    // comparison.
    ASSERT_EQ(bytes.size(), 568u);
    // Bytes 58 to 62 hold the name as one length byte, 4, followed by its four characters.
    EXPECT_EQ(std::string(bytes.begin() + 58, bytes.begin() + 63), std::string("\x04"
                                                                               "Bass"));
    EXPECT_EQ(s.editPattern()->name, "Bass");
    EXPECT_NE(factoryName, "Bass");
    expectGolden("Bass.303", bytes);

    // Parsed from memory: format version 3 and one float per parameter id 0 to 28, in id order.
    const auto file = PatternFile::parse(bytes.data(), bytes.size());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->version, 3);
    ASSERT_EQ(file->params.size(), 29u);
    // Every parameter is stored as the engine reports it, except delay sync, which the file holds
    // as 1.0 for a factory engine.
    for (uint32_t id = 0; id < 29; ++id)
        EXPECT_EQ(file->params[id], id == kDelaySync ? 1.0f : e.getParameter(id)) << id;
}

TEST_F(EngineFiles, OwnFileDelaySyncUserDefaultAndUnwritablePath)
{
    BrakmorSynth e;
    // Delay sync is stored as a flag: 0.7 and 0.5 become 1.0, while 0.3 becomes 0.0.
    for (const auto& [value, stored] : {std::pair{0.7, 1.0f}, std::pair{0.5, 1.0f}, std::pair{0.3, 0.0f}}) {
        e.setParameter(kDelaySync, value);
        SavedState s = e.savedState();
        savePatternFile(s, tmp.path("sync.303"));
        const auto file = PatternFile::read(tmp.path("sync.303"));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->params[kDelaySync], stored) << value;
    }

    e.editPattern()->setName("My own line");
    SavedState s = e.savedState();
    // Saving as userdefault.303 differs from Bass.303: the pattern keeps its own name, both in the
    // file and in the state, instead of taking the stem.
    savePatternFile(s, tmp.path("userdefault.303"));
    EXPECT_EQ(PatternFile::read(tmp.path("userdefault.303"))->name, "My own line");
    EXPECT_EQ(s.editPattern()->name, "My own line");

    // A folder that does not exist and an empty path must both return without throwing and without
    // renaming the state's pattern to the stem.
    savePatternFile(s, tmp.path("no/such/folder/Other.303"));
    savePatternFile(s, "");
    EXPECT_EQ(s.editPattern()->name, "My own line");
}

TEST_F(EngineFiles, OwnFileRoundTrip)
{
    BrakmorSynth e;
    shapePattern(e);
    e.setParameter(kCutOff, 0.3);
    e.setParameter(kDistoSelect, 0.5);
    e.setParameter(kLegacy, 1.0);
    SavedState s = e.savedState();
    savePatternFile(s, tmp.path("Round trip.303"));
    // The index -1 is passed through and comes back unchanged in the message, as the next checks
    // show.
    const auto p = importBrakmorPattern(tmp.path("Round trip.303"), -1);
    ASSERT_TRUE(p);
    const Pattern* pattern = e.editPattern();
    EXPECT_EQ(p->message.index, -1);
    EXPECT_EQ(p->message.length, 12);
    EXPECT_EQ(p->message.name, "Round trip");
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const PatternStep& step = pattern->steps[i];
        const PatternMessageStep& m = p->message.steps[i];
        EXPECT_EQ(m.note, step.note);
        EXPECT_EQ(m.slide != 0, step.slide);
        EXPECT_EQ(m.accent != 0, step.accent);
        EXPECT_EQ(m.fineTune, step.fineTune);
        EXPECT_EQ(m.fineTime, step.fineTime);
        EXPECT_EQ(m.pan, step.pan);
    }
    // Parameters pass through the file as floats, so they compare equal to 0.3f and 0.5f rather
    // than to the doubles that were set.
    EXPECT_EQ(param(*p, kCutOff), 0.3f);
    EXPECT_EQ(param(*p, kDistoSelect), 0.5f);
    EXPECT_EQ(param(*p, kLegacy), 1.0);
}

TEST_F(EngineFiles, SavedUserDefaultIsWhatANewEnginePlays)
{
    // The user folder must exist before savePatternFile can write the default pattern into it.
    std::filesystem::create_directories(userFolder());
    {
        BrakmorSynth first;
        shapePattern(first);
        first.editPattern()->setName("Night line");
        first.setParameter(kCutOff, 0.3);
        first.setParameter(kDistoSelect, 0.75);
        first.setParameter(kSlideTime, 0.9);
        first.setParameter(kInternalTempo, 0.9);
        first.setParameter(kLegacy, 1.0);
        SavedState s = first.savedState();
        // The first engine is destroyed at the end of this block, so the second one can only get
        // the pattern from the file.
        savePatternFile(s, userDefault());
    }
    const auto made = withDefaultPattern();
    BrakmorSynth& second = *made;
    // Loading only marks the pattern set as changed; the block processed below is what makes it
    // the playing pattern.
    EXPECT_EQ(second.patterns().changed, true);
    second.prepare(44100.0, 64);
    float left[64], right[64];
    second.processBlock(left, right, 64);
    const Pattern* p = second.playingPattern();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->length, 12);
    EXPECT_EQ(p->name, "Night line");
    EXPECT_EQ(p->steps[6].note, 60);
    EXPECT_EQ(p->steps[1].note, 0);
    EXPECT_EQ(p->steps[1].lastNote, 25); // a rest leaves the remembered note alone
    EXPECT_EQ(p->steps[8].slide, true);
    EXPECT_EQ(p->steps[4].accent, true);
    // Step values come back as the float stored in the file, widened to double; for example, step
    // 3's fine tune is 0.1f * 3.
    EXPECT_EQ(p->steps[3].fineTune, double(0.3f));
    EXPECT_EQ(p->steps[11].pan, double(1.0f - 0.05f * 11));
    EXPECT_EQ(second.getParameter(kCutOff), 0.3f);
    EXPECT_EQ(second.getParameter(kDistoSelect), 0.75f);
    EXPECT_EQ(second.getParameter(kLegacy), 1.0f);
    // What it must leave alone:
    BrakmorSynth factory;
    // Slide time and internal tempo were changed before saving, yet the loader leaves them at
    // their factory values.
    EXPECT_EQ(second.getParameter(kSlideTime), factory.getParameter(kSlideTime));
    EXPECT_EQ(second.getParameter(kInternalTempo), factory.getParameter(kInternalTempo));
}

TEST_F(EngineFiles, DefaultPatternVersionsAndBadValues)
{
    std::filesystem::create_directories(userFolder());
    // One hand-built file is written in three shapes: version 2 with a NaN cutoff, version 1, and
    // a file with 30 parameters instead of 29.
    PatternFile f;
    f.steps.resize(4);
    f.steps[0].note = 13;
    f.steps[1].fineTune = 0.1;
    f.name = "default";
    f.params.assign(29, 0.5f);
    f.params[kDistoSelect] = 0.9f;
    // NaN is refused as a parameter value: the loader prints one line about it and cutoff stays at
    // 0.
    f.params[kCutOff] = std::nanf("");
    f.legacy = 0.0f;

    f.version = 2;
    writeBytes(userDefault(), f.toBytes());
    // Stdout is captured so that the warning can be compared exactly.
    testing::internal::CaptureStdout();
    const auto made2 = withDefaultPattern();
    BrakmorSynth& v2 = *made2;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BrakmorSynth::LoadDefaultPattern > invalid param value 0<>1 nan\n");
    // The loaded pattern is named after the file's stem, not after the name stored inside it.
    EXPECT_EQ(v2.editPattern()->name, "userdefault");
    EXPECT_EQ(v2.getParameter(kDistoSelect), 1.125f); // applied above 1
    EXPECT_EQ(v2.getParameter(kCutOff), 0.0f);
    EXPECT_EQ(v2.getParameter(kLegacy), 0.0f);
    EXPECT_EQ(v2.editPattern()->steps[1].fineTune, double(0.1f));

    // A version 1 file loads differently: distortion select 0.9 is kept as it is, legacy comes out
    // 1.0 although the file holds 0.0, and step 1's fine tune is 0.5 instead of the stored 0.1.
    f.version = 1;
    writeBytes(userDefault(), f.toBytes());
    testing::internal::CaptureStdout();
    const auto made1 = withDefaultPattern();
    BrakmorSynth& v1 = *made1;
    // The output is captured only to keep it out of the test log; its text is not checked.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(v1.getParameter(kDistoSelect), 0.9f);
    EXPECT_EQ(v1.getParameter(kLegacy), 1.0f);
    EXPECT_EQ(v1.editPattern()->steps[1].fineTune, 0.5);

    // One parameter too many makes the reader refuse the file, so the engine keeps its 16-step
    // factory pattern, whose first two notes are 13 and 15.
    f.params.resize(30);
    writeBytes(userDefault(), f.toBytes());
    const auto refused = withDefaultPattern();
    EXPECT_EQ(refused->editPattern()->length, 16);
    EXPECT_EQ(refused->editPattern()->steps[0].note, 13); // the factory pattern stays
    EXPECT_EQ(refused->editPattern()->steps[1].note, 15);
}

// The user's default pattern is outside input like any file: its notes and fine values are
// bounded as every reader's are, and it plays finite audio even at a low host rate.
TEST_F(EngineFiles, DefaultPatternNotesAndFineValuesAreBounded)
{
    std::filesystem::create_directories(userFolder());
    PatternFile f;
    f.version = 3;
    f.steps.resize(8);
    // Out-of-range notes on both sides plus two in range: -128, -1, 61, 127 and -93 all load as 0,
    // a rest, while 13 and 60 are kept.
    const int8_t notes[8] = {-128, -1, 61, 127, 13, -93, 60, 0};
    for (int i = 0; i < 8; ++i) {
        f.steps[size_t(i)].note = notes[i];
        f.steps[size_t(i)].slide = i % 2;
    }
    // Huge fine values are clamped: fine tune and pan to 1.0, fine time to 0.0.
    f.steps[1].fineTune = 1e300;
    f.steps[2].fineTime = -1e300;
    f.steps[3].pan = 1e300;
    f.name = "wild";
    f.params.assign(29, 0.5f);
    f.legacy = 0.0f;
    writeBytes(userDefault(), f.toBytes());

    const auto made = withDefaultPattern();
    BrakmorSynth& e = *made;
    const Pattern* p = e.editPattern();
    ASSERT_EQ(p->length, 8);
    const int32_t expected[8] = {0, 0, 0, 0, 13, 0, 60, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p->steps[size_t(i)].note, expected[i]) << i;
    EXPECT_EQ(p->steps[1].fineTune, 1.0);
    EXPECT_EQ(p->steps[2].fineTime, 0.0);
    EXPECT_EQ(p->steps[3].pan, 1.0);

    // 200 blocks of 256 frames at 11025 Hz make about 4.6 seconds of playback from the clamped
    // pattern.
    e.prepare(11025.0, 256);
    e.setParameter(kSyncType, 1.0 / 3); // the internal clock
    e.restartTransport();
    std::vector<float> l(256), r(256);
    for (int b = 0; b < 200; ++b) {
        e.processBlock(l.data(), r.data(), 256);
        // Every left-channel sample of every block must be finite; the first NaN or infinity stops
        // the test.
        for (float v : l)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST_F(EngineFiles, MissingDataFolderIsNoError)
{
    // The data home points at a folder that does not exist. The loader must neither fail nor
    // create it, and step 1 keeps the factory note 15.
    setenv("XDG_DATA_HOME", tmp.path("not/there").c_str(), 1);
    const auto e = withDefaultPattern();
    EXPECT_EQ(e->editPattern()->steps[1].note, 15);
    EXPECT_FALSE(std::filesystem::exists(tmp.path("not")));
}

// ABL3 text export under a comma-decimal locale: numbers must still be written with '.', lines end
// in CRLF, and the importer must read them back under the same locale.
TEST_F(EngineFiles, Abl3TextGoldenAndRoundTrip)
{
    BrakmorSynth e;
    shapePattern(e);
    e.setParameter(kTuning, 0.125);
    e.setParameter(kCutOff, 0.6);
    e.setParameter(kWaveform, 0.8);
    e.setParameter(kVolume, 0.333333);
    {
        CommaDecimalLocale german;
        exportAbl3Pattern(e.savedState(), tmp.path("line.pat"));
    }
    const std::string text = readText(tmp.path("line.pat"));
    // The search starts at offset 20, where the first line's '\n' sits, so it finds the second
    // line's CRLF and the substring covers exactly the first two lines.
    EXPECT_EQ(text.substr(0, text.find("\r\n", 20) + 2),
              "; ABL3 Meta tag: 12\r\n"
              "; Tune: 0.125000 Cutoff: 0.600000 Resonance: 0.919375 Envmod: 0.170625 Decay: 0.900000"
              " Accent: 0.304375 Waveform: 1.000000 Volume: 0.333333\r\n");
    // Two consecutive step lines must appear exactly as written, with a space after every field.
    EXPECT_NE(text.find("\r\n-24 0 0 1 0 1 \r\n0 0 0 0 1 0 \r\n"), std::string::npos);
    expectGolden("line.pat", {text.begin(), text.end()});

    std::optional<ImportedPattern> p;
    {
        CommaDecimalLocale german;                      // numbers are read the same way too
        p = ImportABL2Pattern(tmp.path("line.pat"), 5); // announces itself as ABL3
    }
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message.index, 5);
    EXPECT_EQ(p->message.length, 12);
    EXPECT_EQ(p->message.name, "line");
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const PatternStep& s = e.editPattern()->steps[i];
        EXPECT_EQ(p->message.steps[i].note, s.note);
        EXPECT_EQ(p->message.steps[i].slide != 0, s.slide);
        EXPECT_EQ(p->message.steps[i].accent != 0, s.accent);
        // The text carries no fine tune, so every step imports at 0.5, whatever the engine held.
        EXPECT_EQ(p->message.steps[i].fineTune, 0.5);
    }
    // These parameters survive the six-decimal text to within half a millionth.
    for (uint32_t id : {kTuning, kResonance, kEnvMod, kDecay, kAccent, kWaveform, kVolume})
        EXPECT_NEAR(*param(*p, id), e.getParameter(id), 0.5e-6) << id;
    // Cutoff does not come back as the engine's 0.6 but as 0.6 / 2.4, which is 0.25.
    EXPECT_NEAR(*param(*p, kCutOff), 0.6 / 2.4, 1e-6);
    // Gate and groove are not part of the text; they import as 0.5 and 0.0.
    EXPECT_EQ(param(*p, kGate), 0.5);
    EXPECT_EQ(param(*p, kGroove), 0.0);
}

TEST_F(EngineFiles, PhoscyonGoldenAndRoundTrip)
{
    BrakmorSynth e;
    shapePattern(e);
    // The name is longer than 24 characters and holds every character that XML attributes must
    // escape.
    e.editPattern()->setName("A name longer than twenty-four <&> \"chars\"");
    // The parameter is set as (bpm - 40) / 260 for 133.7 BPM; the file's tempo attribute must hold
    // 133.
    e.setParameter(kInternalTempo, (133.7 - 40.0) / 260.0);
    {
        CommaDecimalLocale german;
        exportPhoscyonPattern(e.savedState(), tmp.path("line.phptr"));
    }
    const std::string xml = readText(tmp.path("line.phptr"));
    // The root element's line must carry the whole escaped name, the length, zero shuffle and the
    // whole-number tempo.
    EXPECT_EQ(xml.substr(0, xml.find('\n') + 1),
              "<Pattern application=\"Phoscyon\" name=\"A name longer than twenty-four &lt;&amp;&gt; "
              "&quot;chars&quot;\" length=\"12\" shuffle=\"0\" tempo=\"133\">\n");
    EXPECT_NE(xml.find("    <Step note=\"-25\" octaveUp=\"0\" octaveDown=\"0\" gate=\"0\" accent=\"0\" slide=\"1\" "
                       "gateLevel=\"0\" accentLevel=\"0\" slideLevel=\"0\"/>\n"),
              std::string::npos);
    expectGolden("line.phptr", {xml.begin(), xml.end()});

    const auto p = importPhoscyonPattern(tmp.path("line.phptr"), -1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message.length, 12);
    // The importer keeps only the first 24 characters of the name.
    EXPECT_EQ(p->message.name, "A name longer than twent");
    for (int i = 0; i < 12; ++i) {
        const PatternStep& s = e.editPattern()->steps[i];
        EXPECT_EQ(p->message.steps[i].note, s.note) << i;
        EXPECT_EQ(p->message.steps[i].slide != 0, s.slide) << i;
        EXPECT_EQ(p->message.steps[i].accent != 0, s.accent) << i;
    }
    // An export into a missing folder must not create any folder on the way.
    exportPhoscyonPattern(e.savedState(), tmp.path("no/such/folder/x.phptr"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path("no")));
}

namespace {

// Well-formed XML text: valid UTF-8 and none of the control characters XML forbids.
bool wellFormedText(const std::string& s)
{
    // Walks the bytes as UTF-8. ASCII below 0x20, other than tab, newline and carriage return, is
    // refused.
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++i;
            continue;
        }
        // A lead byte of 0xF0 or above starts 4 bytes, 0xE0 or above 3, and 0xC2 or above 2. Bytes
        // 0x80 to 0xC1 cannot start a character, so the C0 80 of the overlong test name is refused
        // here.
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (len == 0 || i + len > s.size())
            return false;
        // Every byte after the lead must be of the form 10xxxxxx; a sequence cut short by the end
        // of the string was already refused above.
        for (size_t k = 1; k < len; ++k)
            if ((b[i + k] & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

} // namespace

// The names hold control characters, bytes that are not UTF-8, a cut sequence, an overlong form,
// an encoded surrogate and a valid euro sign. Every file must be well-formed text and load as XML.
TEST_F(EngineFiles, PhoscyonExportIsWellFormedWhateverTheName)
{
    const std::string names[] = {std::string("bell\x01\x1f"
                                             "end"),
                                 "\xff\xfe broken",
                                 "half \xe2\x82",
                                 "\xc0\x80 overlong",
                                 "\xed\xa0\x80 surrogate",
                                 "fine \xe2\x82\xac & <x> \"q\""};
    for (const std::string& name : names) {
        BrakmorSynth e;
        e.editPattern()->setName(name);
        ASSERT_TRUE(exportPhoscyonPattern(e.savedState(), tmp.path("x.phptr")));
        const std::string text = readText(tmp.path("x.phptr"));
        EXPECT_TRUE(wellFormedText(text)) << text;
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.LoadFile(tmp.path("x.phptr").c_str()), tinyxml2::XML_SUCCESS);
        const char* read = doc.FirstChildElement("Pattern")->Attribute("name");
        ASSERT_NE(read, nullptr);
        // Only the last name is valid UTF-8 and must come back unchanged; the others need only
        // survive as some attribute value.
        if (name.rfind("fine", 0) == 0) {
            EXPECT_EQ(std::string(read), name); // valid text goes out as it is
        }
    }
}

// A write that fails part-way leaves the file that was there, leaves the pattern's name
// alone, and says so.
namespace {

// Every pattern export, to a file of the format's name ending.
using Export = bool (*)(SavedState&, const std::string&);
// One row per export format: the file name used and the writer behind a shared signature. The
// lambdas adapt the other exports to that signature.
const struct {
    const char* file;
    Export write;
} kExports[] = {{"Old.303", &savePatternFile},
                {"Old.pat", [](SavedState& s, const std::string& p) { return exportAbl3Pattern(s, p); }},
                {"Old.phptr", [](SavedState& s, const std::string& p) { return exportPhoscyonPattern(s, p); }},
                {"Old.mid", [](SavedState& s, const std::string& p) { return exportMidiFile(s, p); }}};

// The permission bits of a path, or mode_t(-1) when stat fails, which matches no expected mode.
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

} // namespace

// With FullDisk in scope each export must report failure and leave behind the earlier 4000-byte
// file, the pattern's name and no temporary file.
TEST_F(EngineFiles, AFailedExportLeavesTheOldFileAndName)
{
    const auto& exports = kExports;
    // 4000 bytes of 'k', so a write that truncated or partly overwrote the file would show up.
    const std::string before(4000, 'k');
    for (const auto& x : exports) {
        SCOPED_TRACE(x.file);
        // A fresh factory state for each format, so a rename made by an earlier export cannot
        // carry over.
        SavedState s = BrakmorSynth().savedState();
        const std::string path = tmp.path(x.file);
        writeText(path, before);
        const std::string name = s.editPattern()->name;
        // The lambda limits FullDisk's lifetime to the one failing write; it has ended before the
        // checks and the second write.
        const bool written = [&] {
            FullDisk full;
            return x.write(s, path);
        }();
        EXPECT_FALSE(written);
        EXPECT_EQ(readText(path), before);
        // The folder is then counted: after the k-th row it must hold exactly k files, one per row
        // so far, so a leftover temporary raises the count.
        EXPECT_EQ(s.editPattern()->name, name);
        // Nothing beside the files of this test: no temporary stays.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.root()), {}), &x - exports + 1);
        // And with room, it is replaced whole.
        EXPECT_TRUE(x.write(s, path));
        // With room, the write replaces the file, so its content no longer equals the 4000 bytes.
        EXPECT_NE(readText(path), before);
    }
}

// An export is a file of the user's, to share with others or a sampler's library: a new one
// gets the mode the umask gives, one written over keeps its own. The user's default pattern
// too.
TEST_F(EngineFiles, AnExportGetsTheUmasksModeAndAFileWrittenOverKeepsItsOwn)
{
    // The user default path is checked too, so its folder must exist.
    std::filesystem::create_directories(userFolder());
    std::vector<std::pair<std::string, Export>> files;
    for (const auto& x : kExports)
        files.emplace_back(tmp.path(x.file), x.write);
    files.emplace_back(userDefault(), &savePatternFile);
    for (const auto& [path, write] : files) {
        SCOPED_TRACE(path);
        SavedState s = BrakmorSynth().savedState();
        {
            // Under umask 022 a new file gets 0666 minus 022, which is 0644.
            const ScopedUmask mask(022);
            ASSERT_TRUE(write(s, path));
            EXPECT_EQ(modeOf(path), 0644);
        }
        // Removed so the next write creates the file anew under the stricter mask.
        std::filesystem::remove(path);
        // Under umask 077 a new file is 0600. After a chmod to 0664, writing over it must keep
        // 0664 rather than take the umask's mode.
        const ScopedUmask mask(077);
        ASSERT_TRUE(write(s, path));
        EXPECT_EQ(modeOf(path), 0600);
        ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
        ASSERT_TRUE(write(s, path));
        EXPECT_EQ(modeOf(path), 0664) << "written over";
    }
}
