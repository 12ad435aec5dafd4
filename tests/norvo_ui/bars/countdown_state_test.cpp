/*
 * Checks the countdown's arithmetic without a timer: a state starts with some milliseconds, each
 * tick takes off 250, and the texts are derived from what is left.
 */
#include <gtest/gtest.h>

#include "norvo_ui/bars/countdown_state.h"

namespace norvo {
namespace {

// Rounding is upwards: 3750 ms is 3.75 s and reads 4, while exactly 1000 ms stays 1.
TEST(CountdownStateTest, ShowsWholeSecondsRoundedUp)
{
    struct Case
    {
        int leftMs;
        const char* text;
        const char* reads;
    };
    const Case cases[] = {
        {4000, "4s", "4 seconds left"}, {3750, "4s", "4 seconds left"},
        {1300, "2s", "2 seconds left"}, {1250, "2s", "2 seconds left"},
        {1000, "1s", "1 seconds left"}, {250, "1s", "1 seconds left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftMs);
        CountdownState state(c.leftMs);
        EXPECT_EQ(state.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(state.accessibleText(), QString::fromLatin1(c.reads));
    }
}

// 1800 - 2 x 250 = 1300 ms. Pausing changes only the accessible text.
TEST(CountdownStateTest, PausedAtOnePointThreeSecondsReadsTwoSecondsLeft)
{
    CountdownState state(1800);
    ASSERT_TRUE(state.tick());
    ASSERT_TRUE(state.tick());
    ASSERT_EQ(state.leftMs(), 1300);
    state.setPaused(true);
    EXPECT_EQ(state.text(), QStringLiteral("2s"));
    EXPECT_EQ(state.accessibleText(), QStringLiteral("Paused, 2 seconds left"));
}

TEST(CountdownStateTest, EndsOnTheTickThatWouldReachZero)
{
    CountdownState state(1000);
    EXPECT_TRUE(state.tick());  // 750
    EXPECT_TRUE(state.tick());  // 500
    EXPECT_TRUE(state.tick());  // 250
    EXPECT_FALSE(state.tick()); // 0: time is up
    // The tick that reports the end does not store the 0.
    EXPECT_EQ(state.leftMs(), 250);
}

} // namespace
} // namespace norvo
