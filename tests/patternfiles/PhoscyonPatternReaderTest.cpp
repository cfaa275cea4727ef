/*
 * Tests importPhoscyonPattern on XML text written to a temporary .phptr file and always imported
 * as pattern 3. step builds one child element from note, octave, gate, accent and slide
 * attributes. Its tag can be changed to show that only the first child is taken whatever its
 * element name.
 */
#include "FileTestSupport.h"
#include "PhoscyonPatternReader.h"

namespace {

class PhoscyonReaderTest : public ::testing::Test {
protected:
    std::optional<ImportedPattern> read(const std::string& xml)
    {
        writeText(tmp.path("p.phptr"), xml);
        return importPhoscyonPattern(tmp.path("p.phptr"), 3);
    }
    TempFolder tmp;
};

// Every attribute is written as a decimal integer, so values such as INT_MAX reach the reader
// unchanged.
std::string step(int note, int up, int down, int gate, int accent = 0, int slide = 0, const char* tag = "Step")
{
    return std::string("<") + tag + " note=\"" + std::to_string(note) + "\" octaveUp=\"" + std::to_string(up) +
           "\" octaveDown=\"" + std::to_string(down) + "\" gate=\"" + std::to_string(gate) + "\" accent=\"" +
           std::to_string(accent) + "\" slide=\"" + std::to_string(slide) + "\"/>";
}

} // namespace

TEST_F(PhoscyonReaderTest, StepsNotesAndOctaves)
{
    const auto p = read("<Pattern application=\"Phoscyon\" name=\"A long pattern name of 30 ch\" length=\"16\">" +
                        step(5, 1, 0, 1, 1, 0, "First") + step(40, 0, 0, 1, 0, 1) + step(-25, 0, 0, 0) +
                        step(3, 0, 2, 1) + "<Other note=\"9\" gate=\"1\"/>" + step(2147483647, 2147483647, 0, 1) +
                        "</Pattern>");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message.index, 3);
    EXPECT_EQ(p->message.length, 16);
    EXPECT_EQ(p->message.name, "A long pattern name of 3");
    EXPECT_TRUE(p->params.empty());
    // A note reads as note + 25 + 12 × (octaveUp − octaveDown): here 5 + 25 + 12 = 42. Likewise 40
    // gives 65, −25 gives 0, and 3 with two octaves down gives 4.
    EXPECT_EQ(p->message.steps[0].note, 42); // the first child counts whatever its name
    EXPECT_TRUE(p->message.steps[0].accent);
    EXPECT_EQ(p->message.steps[1].note, 65); // passed on unchanged
    EXPECT_TRUE(p->message.steps[1].slide);
    EXPECT_EQ(p->message.steps[2].note, 0);
    EXPECT_EQ(p->message.steps[3].note, 4);
    // The Other element before this one was skipped, since only the first child may have another
    // name.
    EXPECT_EQ(p->message.steps[4].note, 127); // a sum that overflows is bounded
    EXPECT_EQ(p->message.steps[5].note, 25);  // no element left: default
}

TEST_F(PhoscyonReaderTest, IgnoredFiles)
{
    // Refused: lengths 0, 65 and a non-number, a wrong root element, an unclosed root, an empty
    // file and bytes that are no XML.
    const char* cases[] = {
        "<Pattern length=\"0\">"
        "</Pattern>",
        "<Pattern length=\"65\"/>",
        "<Pattern length=\"x\"/>",
        "<Other length=\"4\"/>",
        "<Pattern length=\"4\">",
        "",
        "\xFF\xFE<",
    };
    for (const char* xml : cases)
        EXPECT_FALSE(read(xml)) << xml;
    EXPECT_FALSE(importPhoscyonPattern(tmp.path("missing.phptr"), 0));
    const auto noName = read("<Pattern length=\"4\"/>");
    ASSERT_TRUE(noName);
    EXPECT_EQ(noName->message.name, "");
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // 100000 nested unclosed elements must give a refusal and nothing else.
    EXPECT_FALSE(read("<Pattern length=\"4\">" + deep));
}
