// How folder and file names reach the pattern browser's menu rows.
#include "PatternFolders.h"

#include <gtest/gtest.h>

namespace {

TEST(PatternFolders, NamesKeepTheirBytesButNotControlCharacters)
{
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"Acid lines", "Acid lines"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"}, // UTF-8 stays
        {"Caf\xE9", "Caf\xE9"},         // so do Latin-1 bytes, which the drawing shows as such
        {"two\nlines\tand\x7F", "two?lines?and?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayName(c.name), c.shown) << c.name;
}

} // namespace
