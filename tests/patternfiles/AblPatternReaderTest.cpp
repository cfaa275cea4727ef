/*
 * Tests the two text pattern readers, ImportABL2Pattern and ImportABL3Pattern, on files written
 * into a temporary folder. The fixture writes the text and imports it with index -1, which comes
 * back in the message; the pattern name is the file name without its extension. ABL2 step lines
 * are fixed-column note names such as C-2101, while ABL3 step lines are blank-separated numbers.
 * Both formats read a "; ... Meta tag:" line for the length and a "; Tune:" line for sound
 * parameters.
 */
#include "AblPatternReader.h"
#include "EngineTypes.h"
#include "FileTestSupport.h"

namespace {

class AblReaderTest : public ::testing::Test {
protected:
    std::optional<ImportedPattern> abl2(const std::string& text, const std::string& name = "Line.pat")
    {
        writeText(tmp.path(name), text);
        return ImportABL2Pattern(tmp.path(name), -1);
    }
    std::optional<ImportedPattern> abl3(const std::string& text, const std::string& name = "Line.pat")
    {
        writeText(tmp.path(name), text);
        return ImportABL3Pattern(tmp.path(name), -1);
    }
    TempFolder tmp;
};

// Finds the value a reader set for a parameter id; nullopt means the file did not set it.
std::optional<double> param(const ImportedPattern& p, uint32_t id)
{
    for (const ParamSetting& s : p.params)
        if (s.id == id)
            return s.value;
    return std::nullopt;
}

} // namespace

TEST_F(AblReaderTest, Abl2StepLines)
{
    struct Case {
        const char* line;
        int32_t note;
        bool slide;
        bool accent;
    };
    // For digit octaves the notes fit note = 12 × (octave − 2) + semitone + 1, e.g. B-6 gives 48 +
    // 11 + 1 = 60. A fourth character 0 gives a rest (note 0), and a 1 in the fifth or sixth
    // character sets slide or accent.
    const Case cases[] = {
        {"C-2101", 1, false, true},    {"c-2101", 1, false, true},     {"B-6100", 60, false, false},
        {"C-1100", -11, false, false}, {"f#3 1 1 0", 19, true, false}, {"C-2001", 0, false, true},
        {"a#x111", -13, true, true},   {"D-411", 27, true, false}, // five characters: accent off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto p = abl2(std::string("; ABL2 Meta tag: 2\r\n") + c.line + "\r\nC-2100\r\n");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->message.length, 2);
        EXPECT_EQ(p->message.index, -1);
        EXPECT_EQ(p->message.steps[0].note, c.note);
        EXPECT_EQ(p->message.steps[0].slide, c.slide);
        EXPECT_EQ(p->message.steps[0].accent, c.accent);
        EXPECT_EQ(p->message.steps[1].note, 1);
        // The second step sits a quarter after the first.
        EXPECT_EQ(p->message.steps[1].position, 0.25);
        EXPECT_EQ(p->message.name, "Line");
    }
    // Lines under five characters or with a letter outside A-G are refused, and one bad step line
    // refuses the whole file.
    for (const char* bad : {"C-21", "H-2101", "", "x"})
        EXPECT_FALSE(abl2(std::string("; ABL2 Meta tag: 2\n") + bad + "\nC-2100\n")) << bad;
}

TEST_F(AblReaderTest, Abl2Lengths)
{
    std::string steps;
    for (int i = 0; i < 70; ++i)
        steps += "C-3100\n";
    // Lengths below 2 and INT_MIN refuse the file; -5, 100 and an overflowing number become 64.
    EXPECT_FALSE(abl2("; ABL2 Meta tag: 1\n" + steps));
    EXPECT_EQ(abl2("; ABL2 Meta tag: 100\n" + steps)->message.length, 64);
    EXPECT_EQ(abl2("; ABL2 Meta tag: -5\n" + steps)->message.length, 64);
    EXPECT_FALSE(abl2("; ABL2 Meta tag: -2147483648\n" + steps));
    EXPECT_EQ(abl2("; ABL2 Meta tag: 99999999999999999999\n" + steps)->message.length, 64);
    // Without a meta line the length is 16.
    EXPECT_EQ(abl2(steps)->message.length, 16); // no meta line
    const auto shortFile = abl2("; ABL2 Meta tag: 8\nC-3100\nD-3100\n");
    ASSERT_TRUE(shortFile);
    EXPECT_EQ(shortFile->message.length, 8);
    // Steps the file's lines do not reach keep note 25.
    EXPECT_EQ(shortFile->message.steps[2].note, 25);
    EXPECT_FALSE(abl2("; ABL2 Meta tag: 8\n\nC-3100\n")); // a blank line is a bad step line
    EXPECT_FALSE(abl2("; only comments\n"));
    EXPECT_FALSE(ImportABL2Pattern(tmp.path("missing.pat"), 0));
}

TEST_F(AblReaderTest, Abl2SoundLine)
{
    const auto p = abl2("; ABL2 Meta tag: 2\n; Tune: 0.25 : 0.123456789 : 2.0 : -1 : abc : 0.5 : 1\nC-3100\nC-3100\n");
    ASSERT_TRUE(p);
    // The ABL2 tune line is colon-separated, in the order tuning, cutoff, resonance, envmod,
    // decay, accent, waveform.
    EXPECT_EQ(param(*p, kTuning), 0.25f);
    // Only eight characters are read, so 0.123456789 becomes 0.123456.
    EXPECT_EQ(param(*p, kCutOff), 0.123456f); // cut to eight characters
    // 2.0 is limited to 1, -1 to 0, and the unreadable abc gives 0.
    EXPECT_EQ(param(*p, kResonance), 1.0);
    EXPECT_EQ(param(*p, kEnvMod), 0.0);
    EXPECT_EQ(param(*p, kDecay), 0.0);
    EXPECT_EQ(param(*p, kAccent), 0.5);
    EXPECT_EQ(param(*p, kWaveform), 1.0);
    // Gate 0.5 and groove 0 are set although the line has no field for them; volume is not set.
    EXPECT_EQ(param(*p, kGate), 0.5);
    EXPECT_EQ(param(*p, kGroove), 0.0);
    EXPECT_FALSE(param(*p, kVolume));
}

TEST_F(AblReaderTest, Abl2FileAnnouncingAbl3IsReadAsAbl3)
{
    // The sound line before the meta line is read the ABL3 way too (blank-separated, CutOff / 2.4).
    const auto p = abl2("; Tune: 0.5 Cutoff: 0.24\n; ABL3 Meta tag: 2\n5 0 0 0 0 1\n7 0 0 0 0 1\n");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message.length, 2);
    // ABL3 notes are the first number plus 25: 5 gives 30 and 7 gives 32.
    EXPECT_EQ(p->message.steps[0].note, 30);
    EXPECT_EQ(p->message.steps[1].note, 32);
    // ABL3 cutoff is divided by 2.4, so 0.24 becomes 0.1.
    EXPECT_EQ(param(*p, kCutOff), float(0.24f / 2.4));
}

TEST_F(AblReaderTest, Abl3StepLines)
{
    struct Case {
        const char* line;
        int32_t note;
        bool slide;
        bool accent;
        bool reported;
    };
    // The cases fit note = first + 25 − 12 × second + 12 × third, with the fourth number the
    // accent, the fifth the slide and the sixth a gate whose 0 gives note 0. A result outside
    // 0..60 prints the error and leaves note 0, e.g. 40 gives 65.
    const Case cases[] = {
        {"12 0 0 1 0 1", 37, false, true, false},
        {"0 0 0 0 0 0", 0, false, false, false},
        {"0 1 0 0 1 1", 13, true, false, false},
        {"0 0 1 0 0 1", 37, false, false, false},
        {"40 0 0 0 0 1", 0, false, false, true},
        {"-26 0 0 0 0 1", 0, false, false, true},
        {"3 0 0 1 1 0", 0, true, true, false},
        {"1 0 0 1 1", 26, true, true, false}, // no gate: on
        {"1 0 0", 0, false, false, false},
        {"x y z w v u", 0, false, false, false},
        {"99999999999999999999999 0 0 0 0 1", 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Stdout is captured because out-of-range notes are reported there, and the exact text is
        // compared.
        testing::internal::CaptureStdout();
        const auto p = abl3(std::string("; ABL3 Meta tag: 2\r\n") + c.line + "\r\n\r\n1 0 0 0 0 1\r\n");
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->message.steps[0].note, c.note);
        EXPECT_EQ(p->message.steps[0].slide, c.slide);
        EXPECT_EQ(p->message.steps[0].accent, c.accent);
        EXPECT_EQ(p->message.steps[1].note, 26); // the blank line was skipped
        EXPECT_EQ(out, c.reported ? "Brakmor > ImportABL3Pattern ERROR : note out of range : step disabled\n" : "");
    }
}

TEST_F(AblReaderTest, Abl3SoundLineAndLength)
{
    const auto p = abl3("; ABL3 Meta tag: -3\n"
                        "; Tune: 0.500000 Cutoff: 0.240000 Resonance: 1.5 Envmod: 0.1 Decay: nan Accent: 0.3"
                        " Waveform: 1.000000 Volume:\n"
                        "\n0 0 0 0 0 1\n");
    ASSERT_TRUE(p);
    // A negative meta length becomes 64.
    EXPECT_EQ(p->message.length, 64);
    EXPECT_EQ(param(*p, kTuning), 0.5);
    EXPECT_DOUBLE_EQ(*param(*p, kCutOff), float(0.24f / 2.4));
    // Unlike ABL2, ABL3 values are not limited, so 1.5 stays.
    EXPECT_EQ(param(*p, kResonance), 1.5); // no limit
    EXPECT_EQ(param(*p, kEnvMod), 0.1f);
    EXPECT_FALSE(param(*p, kDecay)); // not a finite number
    EXPECT_EQ(param(*p, kWaveform), 1.0);
    EXPECT_FALSE(param(*p, kVolume)); // keyword in the last token
    EXPECT_EQ(param(*p, kGate), 0.5);
    EXPECT_EQ(param(*p, kGroove), 0.0);
    // Length 1 is refused, and so is a file with no step lines.
    EXPECT_FALSE(abl3("; ABL3 Meta tag: 1\n0 0 0 0 0 1\n"));
    EXPECT_FALSE(abl3("; ABL3 Meta tag: 4\n"));
}

TEST_F(AblReaderTest, LongLinesAndMutatedFilesAreSafe)
{
    // A 100000-digit number in one step line does not stop the next line from being read.
    const std::string longLine(100000, '7');
    const auto p = abl3("; ABL3 Meta tag: 2\n" + longLine + " 0 0 0 0 1\n0 0 0 0 0 1\n");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message.steps[1].note, 25);

    const std::string abl2Seed =
        "; ABL2 Meta tag: 4\n; Tune: 0.5 : 0.1 : 0.2 : 0.3 : 0.4 : 0.5 : 1\nC-2101\nD#3110\nB-6011\nC-2000\n";
    const std::string abl3Seed =
        "; ABL3 Meta tag: 4\n; Tune: 0.5 Cutoff: 0.1 Volume: 1\n1 0 0 1 0 1\n-3 1 0 0 1 1\n0 0 0 0 0 0\n5 0 1 0 0 1\n";
    Mutator m(99);
    // Captured stdout swallows the range reports that the mutated files trigger.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 600; ++i) {
        const std::string& seed = i % 2 ? abl2Seed : abl3Seed;
        const std::vector<uint8_t> bytes = m.mutate({seed.begin(), seed.end()});
        writeBytes(tmp.path("m.pat"), bytes);
        // Each mutated file goes to both readers, whatever its meta line says, and anything
        // accepted must have a length of 2 to 64.
        for (const auto& r : {ImportABL2Pattern(tmp.path("m.pat"), 0), ImportABL3Pattern(tmp.path("m.pat"), 0)})
            if (r) {
                EXPECT_GE(r->message.length, 2);
                EXPECT_LE(r->message.length, 64);
            }
    }
    testing::internal::GetCapturedStdout();
}

// A length line after the first step line would let the steps run past the message's 64;
// the first step line fixes the length.
TEST_F(AblReaderTest, ALengthLineAfterTheStepsChangesNothing)
{
    for (const char* late : {"-1", "100", "2147483647", "3"}) {
        SCOPED_TRACE(late);
        std::string abl3Text = "; ABL3 Meta tag: 4\n0 0 0 0 0 1\n; ABL3 Meta tag: " + std::string(late) + "\n";
        std::string abl2Text = "; ABL2 Meta tag: 4\nC-2100\n; ABL2 Meta tag: " + std::string(late) + "\n";
        for (int i = 0; i < 80; ++i) {
            abl3Text += "1 0 0 0 0 1\n";
            abl2Text += "D-2100\n";
        }
        const auto p3 = abl3(abl3Text);
        ASSERT_TRUE(p3);
        EXPECT_EQ(p3->message.length, 4);
        EXPECT_EQ(p3->message.steps[3].note, 26);
        // Steps past the length keep the default step.
        EXPECT_EQ(p3->message.steps[4].note, PatternMessageStep{}.note); // untouched
        const auto p2 = abl2(abl2Text);
        ASSERT_TRUE(p2);
        EXPECT_EQ(p2->message.length, 4);
    }
}
