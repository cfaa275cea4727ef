/*
 * Checks that intToString gives plain decimal text with a leading minus, from zero up to both ends
 * of the 32-bit range.
 */
#include <gtest/gtest.h>

#include "IntToString.h"

#include <climits>

TEST(IntToString, DecimalTextWithoutGroupingOrPadding)
{
    const struct {
        int32_t n;
        const char* text;
    } cases[] = {
        {0, "0"}, {-5, "-5"}, {7, "7"}, {1000000, "1000000"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(intToString(c.n), c.text) << c.n;
}
