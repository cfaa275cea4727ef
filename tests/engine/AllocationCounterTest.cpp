/*
 * Checks that AllocationCounter sees heap allocations made while it lives and counts none when the
 * code only does arithmetic.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "AllocationCounter.h"

TEST(AllocationCounter, SeesNewAndContainerGrowth)
{
    AllocationCounter counter;
    auto p = std::make_unique<int>(3);
    std::vector<double> v(100);
    // The make_unique and the vector's buffer make at least two.
    EXPECT_GE(counter.count(), 2);
}

TEST(AllocationCounter, CountsNothingWithoutAllocation)
{
    AllocationCounter counter;
    int x = 0;
    for (int i = 0; i < 100; ++i)
        x += i;
    EXPECT_EQ(x, 4950);
    EXPECT_EQ(counter.count(), 0);
}
