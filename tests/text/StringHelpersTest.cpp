/*
 * Covers the text helpers case by case: space trimming and removal, case-blind search, splitting
 * on a separator, host-name checks and UTF-8 cutting.
 */
#include <gtest/gtest.h>

#include "StringHelpers.h"

#include <string>
#include <vector>

using namespace std::string_literals;

// Only ' ' is stripped: tab, CR and LF stay even at the ends.
TEST(StringHelpers, TrimSpacesStripsOnlyTheSpaceCharacter)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"  word  ", "word"}, {"\tword ", "\tword"}, {"    ", ""}, {"", ""}, {"a b", "a b"}, {" \r\n ", "\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimSpaces(c.in), c.out) << '"' << c.in << '"';
}

TEST(StringHelpers, RemoveSpacesKeepsOtherWhiteSpace)
{
    EXPECT_EQ(removeSpaces(" 1 2\t3 "), "12\t3");
    EXPECT_EQ(removeSpaces("   "), "");
}

// An empty needle is found in any haystack, even an empty one; only ASCII letters fold, and an
// embedded NUL ends either string.
TEST(StringHelpers, ContainsNoCase)
{
    const struct {
        std::string haystack, needle;
        bool found;
    } cases[] = {
        {"Ableton Live 11", "ableton", true},
        {"", "", true},
        {"abc", "", true},
        {"", "a", false},
        {"abc", "abcd", false},
        {"Studio One/PreSonus", "PRESONUS", true},
        {"presonus", "PreSonus", true},
        {"PreSonu", "PreSonus", false},
        {"xx\xC9yy", "\xE9", false}, // bytes above 0x7F compare as they are
        {"xx\xE9yy", "\xE9", true},
        {"ab\0cd"s, "cd", false},  // an embedded NUL ends the haystack
        {"abcd", "ab\0zz"s, true}, // ... and the needle
        {"aab", "ab", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(containsNoCase(c.haystack, c.needle), c.found) << '"' << c.haystack << "\" / \"" << c.needle << '"';
}

// Empty pieces are dropped and the results go after what the vector already held.
TEST(StringHelpers, SplitStringDropsEmptyPiecesAndAppends)
{
    const struct {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", {"a", "b"}}, {",,,", {}}, {"abc", {"abc"}}, {"", {}}, {",x", {"x"}}, {"a b,c", {"a b", "c"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out;
        splitString(c.text, ',', out);
        EXPECT_EQ(out, c.pieces) << '"' << c.text << '"';
    }
    std::vector<std::string> out{"kept"};
    splitString("1;2", ';', out);
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "1", "2"}));
}

// Each check is case-blind, matches a part of the name, and is false for an empty name; one check
// also accepts a plug-in server process name.
TEST(StringHelpers, HostNameTests)
{
    EXPECT_TRUE(isAbleton("Ableton Live 12"));
    EXPECT_TRUE(isAbleton("ABLETON"));
    EXPECT_FALSE(isAbleton(""));
    EXPECT_FALSE(isAbleton("Ardour"));

    EXPECT_TRUE(isRenoise("Renoise"));
    EXPECT_TRUE(isRenoise("rEnOiSe 3.4"));
    EXPECT_TRUE(isRenoise("AudioPluginServer64"));
    EXPECT_TRUE(isRenoise("audiopluginserver64.exe"));
    EXPECT_FALSE(isRenoise("Bitwig Studio"));
    EXPECT_FALSE(isRenoise(""));

    EXPECT_TRUE(isMaschine("Native Instruments Maschine 2"));
    EXPECT_TRUE(isMaschine("MASCHINE"));
    EXPECT_FALSE(isMaschine("Machine"));
    EXPECT_FALSE(isMaschine(""));
}

// cutUtf8 drops a partial character: 4 bytes of two 3-byte characters keeps only the first 3.
// utf8Fit returns 2 for a 3-byte limit, because the 2-byte character starting at byte 2 would end
// at byte 4.
TEST(StringHelpers, Utf8CutsNeverSplitACharacter)
{
    EXPECT_EQ(cutUtf8("\xE2\x82\xAC\xE2\x82\xAC", 4), "\xE2\x82\xAC");
    EXPECT_EQ(cutUtf8("abc", 3), "abc");
    EXPECT_EQ(utf8Fit("ab\xC3\xA9", 3), 2u);
    EXPECT_EQ(utf8Fit("", 0), 0u);
}
