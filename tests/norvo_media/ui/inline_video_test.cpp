/*
 * Checks with small tables of milliseconds how a position is written as a clock text and which
 * reported durations count as a real length.
 */
#include <optional>

#include <gtest/gtest.h>

#include "norvo_media/ui/inline_video.h"

namespace norvo::test {
namespace {

TEST(InlineVideo, ClockCountsWholeMinutesAndTwoDigitSeconds)
{
    // Part seconds are cut, not rounded: 59'900 stays at 0:59. 3'725'000 ms is 3725 s, so 62
    // minutes and 5 seconds. A negative position shows as zero.
    const struct
    {
        qint64 ms;
        const char* shown;
    } cases[] = {
        {0, "0:00"},
        {999, "0:00"},
        {59'900, "0:59"},
        {60'000, "1:00"},
        {75'000, "1:15"},
        {600'000, "10:00"},
        // Never split into hours.
        {75LL * 60'000, "75:00"},
        {3'725'000, "62:05"},
        {-5'000, "0:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(videoClock(c.ms), QString::fromLatin1(c.shown));
    }
}

TEST(InlineVideo, LengthIsBelievedOnlyAboveZeroAndBelowADay)
{
    // One millisecond under 24 hours still passes; exactly 24 hours does not.
    const struct
    {
        qint64 ms;
        std::optional<qint64> length;
    } cases[] = {
        {0, std::nullopt},
        {-1, std::nullopt},
        {1, 1},
        {12'345, 12'345},
        {86'399'999, 86'399'999},
        {86'400'000, std::nullopt},
        {90'000'000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(playerLength(c.ms), c.length);
    }
}

} // namespace
} // namespace norvo::test
