/*
 * Checks the tick counter: its frequency is positive, conversion to milliseconds truncates, large
 * counts convert without overflow, and two reads in a row never decrease.
 */
#include "gp/Clock.h"

#include <gtest/gtest.h>

using namespace Lumo::GP;

TEST(ClockTest, TicksConvertToWholeMillisecondsRoundedDown) {
    const std::uint64_t f = Clock::frequency();
    ASSERT_GT(f, 0u);
    EXPECT_EQ(Clock::ticksToMilliseconds(0), 0u);
    EXPECT_EQ(Clock::ticksToMilliseconds(f), 1000u);
    // Three milliseconds' worth of ticks minus one converts to 2, because partial milliseconds are
    // dropped.
    EXPECT_EQ(Clock::ticksToMilliseconds(f / 1000 * 3 - 1), 2u);
    // No overflow for a counter that has run for years.
    EXPECT_EQ(Clock::ticksToMilliseconds(f * 100000000ull), 100000000000ull);
}

TEST(ClockTest, TicksNeverGoBack) {
    std::uint64_t a = Clock::ticks();
    std::uint64_t b = Clock::ticks();
    EXPECT_LE(a, b);
}
