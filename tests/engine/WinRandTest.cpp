#include <gtest/gtest.h>

#include "WinRand.h"

TEST(WinRand, MatchesTheWindowsRuntimeSequence)
{
    win::srand(1);
    // First values of the Windows runtime after srand(1).
    EXPECT_EQ(win::rand(), 41);
    EXPECT_EQ(win::rand(), 18467);
    EXPECT_EQ(win::rand(), 6334);
    EXPECT_EQ(win::rand(), 26500);
}
