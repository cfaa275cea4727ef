/*
 * Checks the conversions between UTF-8 and UTF-16: exact round trips, including a character that
 * needs a surrogate pair; U+FFFD in place of each malformed sequence; and copies into fixed
 * buffers that cut the text and keep a terminator.
 */
#include "StringConvert.h"

#include <gtest/gtest.h>

using namespace Steinberg;
namespace sc = Steinberg::StringConvert;

TEST(Vst3StringConvert, RoundTripsAcrossPlanes)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9"; // a é € 🎹
    const std::u16string wide = sc::toUtf16(text);
    EXPECT_EQ(wide, u"a\u00E9\u20AC\U0001F3B9");
    EXPECT_EQ(sc::toUtf8(wide), text);
}

TEST(Vst3StringConvert, MalformedInputBecomesReplacementCharacters)
{
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xC3", u"\uFFFD"},         // cut sequence
        {"\xC0\xAF", u"\uFFFD"},     // overlong
        {"\xED\xA0\x80", u"\uFFFD"}, // encoded surrogate
        {"\xFF"
         "a",
         u"\uFFFDa"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sc::toUtf16(c.in), c.out);
    // A lone high surrogate has no UTF-8 form, so it becomes the three-byte encoding of U+FFFD.
    EXPECT_EQ(sc::toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Vst3StringConvert, FixedBuffersAreCutAndTerminated)
{
    char16 buf[4];
    // A 4-unit buffer keeps three characters plus the terminator.
    sc::copyTo("abcdef", buf, 4);
    EXPECT_EQ(std::u16string(buf), u"abc");
    sc::copyTo(std::u16string_view(u"ab\U0001F3B9"), buf, 4); // pair would be split
    EXPECT_EQ(std::u16string(buf), u"ab");
    char narrow[3];
    sc::copyTo(std::string_view("xyz"), narrow, 3);
    EXPECT_STREQ(narrow, "xy");

    const char16 unterminated[3] = {u'a', u'b', u'c'};
    // length stops at the bound when it finds no terminator, toUtf8 takes only the units counted,
    // and a null pointer gives an empty string.
    EXPECT_EQ(sc::length(unterminated, 3), 3u);
    EXPECT_EQ(sc::toUtf8(unterminated, 2), "ab");
    EXPECT_EQ(sc::toUtf8(nullptr, 5), "");
}
