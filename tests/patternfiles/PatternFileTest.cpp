/*
 * Tests the own pattern file format from three sides: PatternFile builds and parses the byte
 * layout, importBrakmorPattern turns a file on disk into an ImportedPattern of steps and parameter
 * settings, and patternNameFromPath derives the shown name. sampleFile makes a file with
 * predictable values that each test then alters, and OwnFileTest writes those bytes to a temporary
 * file and imports them as pattern 7. The cases cover version rules, refused headers, invalid
 * values, every shortened file and random mutations.
 */
#include <bit>
#include <cmath>
#include <limits>

#include "BrakmorPatternReader.h"
#include "EngineTypes.h"
#include "FileTestSupport.h"
#include "PatternFile.h"
#include "PatternNames.h"

namespace {

// Step i gets note 10 + i, slide on odd steps, accent on every third step from 0, and fine values
// moving by 0.01. Step 1, for example, is note 11, slide 1, no accent, fineTune 0.26, fineTime
// 0.74 and pan 0.2, which the version test expects back. Parameter i holds 0.01 × i.
PatternFile sampleFile(int8_t version, int steps = 4, int params = 29)
{
    PatternFile f;
    f.version = version;
    f.name = "Acid";
    for (int i = 0; i < steps; ++i) {
        PatternFileStep s;
        s.note = static_cast<int8_t>(10 + i);
        s.slide = i % 2;
        s.accent = i % 3 == 0;
        s.fineTune = 0.25 + 0.01 * i;
        s.fineTime = 0.75 - 0.01 * i;
        s.pan = 0.1 * (i + 1);
        f.steps.push_back(s);
    }
    for (int i = 0; i < params; ++i)
        f.params.push_back(0.01f * static_cast<float>(i));
    f.legacy = 1.0f;
    return f;
}

// Returns the first setting with that id. -1.0 marks an absent id, so hasParam also treats a
// stored -1.0 as absent.
double paramValue(const ImportedPattern& p, uint32_t id)
{
    for (const ParamSetting& s : p.params)
        if (s.id == id)
            return s.value;
    return -1.0;
}

bool hasParam(const ImportedPattern& p, uint32_t id)
{
    return paramValue(p, id) != -1.0;
}

class OwnFileTest : public ::testing::Test {
protected:
    // The index 7 passed here is what the tests later expect in message.index.
    std::optional<ImportedPattern> importBytes(const std::vector<uint8_t>& bytes, const std::string& name = "x.303")
    {
        const std::string path = tmp.path(name);
        writeBytes(path, bytes);
        return importBrakmorPattern(path, 7);
    }
    TempFolder tmp;
};

} // namespace

TEST(PatternNames, NameFromPath)
{
    EXPECT_EQ(patternNameFromPath("/a/b/Bassline line 4.303"), "Bassline line 4");
    EXPECT_EQ(patternNameFromPath("C:\\p\\Bass.303"), "Bass");
    // The dot in the folder name is not taken as an extension, so a file without one gives an
    // empty name.
    EXPECT_EQ(patternNameFromPath("/a.b/noext"), "");
    EXPECT_EQ(patternNameFromPath("/x/a.b.c"), "a.b");
    // Names are cut to 24 bytes: 26 letters keep a to x.
    EXPECT_EQ(patternNameFromPath("/x/abcdefghijklmnopqrstuvwxyz.303"), "abcdefghijklmnopqrstuvwx");
    // 23 ASCII bytes then a two-byte character: the cut must not split it.
    EXPECT_EQ(patternNameFromPath("/x/abcdefghijklmnopqrstuvw\xC3\xA9z.303"), "abcdefghijklmnopqrstuvw");
}

TEST_F(OwnFileTest, ByteLayoutOfVersion3)
{
    PatternFile f = sampleFile(3, 16);
    f.name = "Bass";
    const std::vector<uint8_t> bytes = f.toBytes();
    // 568 = 10 header bytes + 16 × 3 step bytes + 1 name length byte + 4 name bytes + 1 count byte
    // + 29 × 4 parameter bytes + 388 further bytes, which equals 16 × 24 + 4.
    ASSERT_EQ(bytes.size(), 568u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "bkm3patt");
    EXPECT_EQ(bytes[8], 3);
    EXPECT_EQ(bytes[9], 16);
    EXPECT_EQ(bytes[10], 10); // note, slide, accent of step 0
    EXPECT_EQ(bytes[11], 0);
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(bytes[58], 4);
    EXPECT_EQ(std::string(bytes.begin() + 59, bytes.begin() + 63), "Bass");
    EXPECT_EQ(bytes[63], 29);
    // Parameter 1 sits at bytes 68..71 and is read little-endian, giving 0.01 × 1.
    uint32_t second = bytes[68] | bytes[69] << 8 | bytes[70] << 16 | uint32_t(bytes[71]) << 24;
    EXPECT_EQ(std::bit_cast<float>(second), 0.01f);
    const auto parsed = PatternFile::parse(bytes.data(), bytes.size());
    ASSERT_TRUE(parsed);
    // Parsing and writing back again must give exactly the same bytes.
    EXPECT_EQ(parsed->toBytes(), bytes);
}

TEST_F(OwnFileTest, VersionRulesForFineValuesLegacyAndDistoSelect)
{
    struct Case {
        int8_t version;
        float distoSelect;
        float legacy;
        bool fineValuesRead;
        double legacyParam;
        // Version 2 scales distoSelect by 1.25: 0.8 gives 1.0, while 0.9 gives 1.125 and is
        // dropped. From version 3 the legacy parameter is 0 only when the stored legacy value is
        // exactly 0, so 0.5 and NaN both give 1. Versions 1 and 200 set legacy 1 and read no fine
        // values.
        double distoParam; // -1: not set
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1, 0.8f, 0.0f, false, 1.0, 0.8f},
        {static_cast<int8_t>(200), 0.8f, 0.0f, false, 1.0, 0.8f}, // 128..255 read as version 1
        {2, 0.8f, 1.0f, true, 0.0, 1.0},
        {2, 0.9f, 1.0f, true, 0.0, -1.0}, // 1.125 lies outside 0..1: not set
        {3, 0.9f, 0.0f, true, 0.0, 0.9f},
        {3, 0.9f, 0.5f, true, 1.0, 0.9f},
        {3, 0.9f, nan, true, 1.0, 0.9f},
        {127, 0.9f, 1.0f, true, 1.0, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        PatternFile f = sampleFile(c.version);
        f.params[23] = c.distoSelect;
        f.legacy = c.legacy;
        const auto p = importBytes(f.toBytes());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->message.index, 7);
        EXPECT_EQ(p->message.length, 4);
        EXPECT_EQ(p->message.name, "Acid");
        // When fine values are not read, steps keep the default 0.5.
        EXPECT_EQ(p->message.steps[1].fineTune, c.fineValuesRead ? 0.26 : 0.5);
        EXPECT_EQ(p->message.steps[1].fineTime, c.fineValuesRead ? 0.74 : 0.5);
        EXPECT_EQ(p->message.steps[1].pan, c.fineValuesRead ? 0.2 : 0.5);
        EXPECT_EQ(paramValue(*p, kLegacy), c.legacyParam);
        EXPECT_EQ(paramValue(*p, kDistoSelect), c.distoParam);
        // The legacy setting always comes last, after the file's own parameters.
        EXPECT_EQ(p->params.back().id, uint32_t(kLegacy));
    }
}

TEST_F(OwnFileTest, StepsNameAndSkippedParameters)
{
    PatternFile f = sampleFile(3, 3);
    f.steps[2].note = -11;
    f.steps[1].slide = 7;
    f.name = "default";
    const auto p = importBytes(f.toBytes(), "Bassline.303");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message.name, "Bassline");
    EXPECT_EQ(p->message.steps[0].note, 10);
    // Any slide byte other than 0 reads as 1, as 7 does here.
    EXPECT_EQ(p->message.steps[1].slide, 1);
    EXPECT_EQ(p->message.steps[2].note, -11); // passed on unchanged
    EXPECT_EQ(p->message.steps[2].position, 0.5);
    // The file has 3 steps, so step 3 keeps the defaults of note 25 and fine value 0.5.
    EXPECT_EQ(p->message.steps[3].note, 25); // beyond the length: defaults
    EXPECT_EQ(p->message.steps[3].fineTune, 0.5);
    for (ParamId skipped : {kPatternTrigger, kSyncType, kInternalTempo, kRecordPattern})
        EXPECT_FALSE(hasParam(*p, skipped)) << skipped;
    // Each parameter holds 0.01 × its id, so 0.12 shows that the slide time stayed under its own
    // id after the skipped ones were dropped.
    EXPECT_EQ(paramValue(*p, kSlideTime), 0.12f);
    // 29 stored parameters, minus the 4 skipped ones, plus the appended legacy setting.
    EXPECT_EQ(p->params.size(), 29u - 4u + 1u);

    const auto noExtension = importBytes(f.toBytes(), "Bassline");
    ASSERT_TRUE(noExtension);
    // Without an extension the path gives an empty name, so the name stored in the file is kept.
    EXPECT_EQ(noExtension->message.name, "default");
}

TEST_F(OwnFileTest, FewerParametersSetOnlyThose)
{
    const auto p = importBytes(sampleFile(3, 2, 10).toBytes());
    ASSERT_TRUE(p);
    // Ids 0..9 from the file plus legacy: the parameters the file lacks are not set at all.
    ASSERT_EQ(p->params.size(), 11u);
    EXPECT_EQ(p->params[9].id, 9u);
    EXPECT_EQ(p->params[10].id, uint32_t(kLegacy));
}

TEST_F(OwnFileTest, InvalidValuesAreReportedAndReadAsZero)
{
    PatternFile f = sampleFile(3);
    f.params[0] = -0.5f;
    f.params[1] = 2.0f;
    f.params[2] = std::numeric_limits<float>::quiet_NaN();
    f.params[3] = std::numeric_limits<float>::infinity();
    f.steps[0].fineTune = std::numeric_limits<double>::quiet_NaN();
    f.steps[0].pan = -std::numeric_limits<double>::infinity();
    testing::internal::CaptureStdout();
    const auto p = importBytes(f.toBytes());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(p);
    EXPECT_EQ(out, "BrakmorEditor::importBrakmorPattern > invalid param value 0<>1 -0.500000\n"
                   "BrakmorEditor::importBrakmorPattern > invalid param value 0<>1 2.000000\n"
                   "BrakmorEditor::importBrakmorPattern > invalid param value 0<>1 nan\n"
                   "BrakmorEditor::importBrakmorPattern > invalid param value 0<>1 inf\n");
    for (uint32_t id = 0; id < 4; ++id)
        EXPECT_EQ(paramValue(*p, id), 0.0) << id;
    // Non-finite fine values fall back to 0.5, while the finite fineTime of the same step is kept.
    EXPECT_EQ(p->message.steps[0].fineTune, 0.5);
    EXPECT_EQ(p->message.steps[0].pan, 0.5);
    EXPECT_EQ(p->message.steps[0].fineTime, 0.75);
}

TEST_F(OwnFileTest, RefusedHeaders)
{
    const std::vector<uint8_t> good = sampleFile(3, 4).toBytes();
    struct Case {
        const char* what;
        std::size_t offset;
        uint8_t value;
    };
    // 10 header bytes plus 4 steps of 3 bytes gives 22, the name length byte. The parameter count
    // follows the 4-byte name at 27.
    const std::size_t nameAt = 10 + 3 * 4;
    const Case cases[] = {
        {"magic", 0, 'B'},
        {"steps 0", 9, 0},
        {"steps 65", 9, 65},
        {"steps -1", 9, 0xFF},
        {"name 128", nameAt, 128},
        {"params 30", nameAt + 1 + 4, 30},
        {"params 255", nameAt + 1 + 4, 255},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] = c.value;
        EXPECT_FALSE(importBytes(bytes)) << c.what;
    }
    // Empty content, a missing file and an empty path are all refused.
    EXPECT_FALSE(importBytes({}));
    EXPECT_FALSE(importBrakmorPattern(tmp.path("missing.303"), 0));
    EXPECT_FALSE(importBrakmorPattern("", 0));
}

TEST_F(OwnFileTest, EveryShortenedFileIsIgnoredAndLongerOnesRead)
{
    for (int8_t version : {int8_t(1), int8_t(2), int8_t(3)}) {
        const std::vector<uint8_t> bytes = sampleFile(version, 5).toBytes();
        // Every strict prefix of a file must be refused, down to zero bytes.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            const auto parsed = PatternFile::parse(bytes.data(), n);
            EXPECT_FALSE(parsed) << int(version) << " " << n;
        }
        std::vector<uint8_t> longer = bytes;
        // 100000 trailing bytes after a complete file do not stop the import.
        longer.resize(bytes.size() + 100000, 0xAB);
        EXPECT_TRUE(importBytes(longer));
    }
}

TEST_F(OwnFileTest, MutatedFilesNeverReadOutOfBounds)
{
    Mutator m(12345);
    const std::vector<uint8_t> seeds[] = {sampleFile(1, 64).toBytes(), sampleFile(2, 1).toBytes(),
                                          sampleFile(3, 16, 0).toBytes()};
    // Captured and thrown away, so the report lines for invalid values do not reach the test log.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3000; ++i) {
        const std::vector<uint8_t> bytes = m.mutate(seeds[i % 3]);
        const auto parsed = PatternFile::parse(bytes.data(), bytes.size());
        if (parsed) {
            // Whatever a mutated file parses to must stay within the same bounds as a good file:
            // 1..64 steps, at most 29 parameters and finite fine values.
            EXPECT_GE(parsed->steps.size(), 1u);
            EXPECT_LE(parsed->steps.size(), 64u);
            EXPECT_LE(parsed->params.size(), 29u);
            for (const PatternFileStep& s : parsed->steps)
                EXPECT_TRUE(std::isfinite(s.fineTune) && std::isfinite(s.fineTime) && std::isfinite(s.pan));
            parsed->checkedParams("mutated");
        }
    }
    testing::internal::GetCapturedStdout();
}
