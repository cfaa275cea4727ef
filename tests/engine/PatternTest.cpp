/*
 * Checks a fresh PatternBank: indices 0..63 hold patterns named from pattern 1, other indices give
 * null, and each pattern has length 16 with positions 0.25 apart.
 */
#include <gtest/gtest.h>

#include "Pattern.h"

TEST(PatternBank, NewBankHas64NamedPatternsOf16Steps)
{
    PatternBank bank;
    ASSERT_NE(bank.getPattern(63), nullptr);
    EXPECT_EQ(bank.getPattern(64), nullptr);
    EXPECT_EQ(bank.getPattern(-1), nullptr);
    EXPECT_EQ(bank.getPattern(0)->name, "pattern 1");
    EXPECT_EQ(bank.getPattern(63)->name, "pattern 64");
    EXPECT_EQ(bank.getPattern(5)->length, 16);
    EXPECT_DOUBLE_EQ(bank.getPattern(5)->steps[63].position, 63 * 0.25);
}
