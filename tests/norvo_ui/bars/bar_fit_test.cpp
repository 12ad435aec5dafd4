/*
 * Checks how an app bar's actions are placed, as plain calculation without a widget. One table
 * covers where the Show hints action goes among the others. The second passes a bar width and a
 * list of slots to fit and compares two index lists: what stays in the row and what moves into the
 * menu. The indices are positions in the input list, so a new case must number its slots from 0 in
 * that order.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "norvo_ui/bars/bar_fit.h"

namespace norvo {
namespace {

using Kind = BarFit::Kind;
using Slot = BarFit::Slot;
// Appears in an expected row among the action indices and marks the place of the More button.
constexpr int More = BarFit::kMore;

// Neither slot carries a width; the sums in the cases count 48 for each.
const Slot icon{Kind::control, std::nullopt};
const Slot hints{Kind::barAction, std::nullopt};
Slot spacer(std::optional<qreal> width)
{
    return {Kind::spacer, width};
}

// With bar actions at 0 and 2 the answer is 2 + 1 = 3, ahead of the trailing icon and spacer.
// Without a bar action it is the length of the list.
TEST(BarFitTest, HintsGoRightAfterTheLastBarActionOrLast)
{
    struct Case
    {
        const char* name;
        std::vector<Slot> actions;
        int position;
    };
    const Case cases[] = {
        {"no actions", {}, 0},
        {"icons only", {icon, icon}, 2},
        {"after the last bar action", {hints, icon, hints, icon, spacer(8)}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BarFit::hintsPosition(c.actions), c.position);
    }
}

// Without a middle widget, width - 96 - 8 is left for the actions: 344 gives 240, just enough for
// five slots of 48, while 343 gives 239. On overflow the More button needs 48 too.
TEST(BarFitTest, FitsActionsOrMovesATailOfBarActionsIntoMore)
{
    struct Case
    {
        const char* name;
        qreal width;
        bool leading;
        bool middle;
        std::vector<Slot> actions;
        BarFit::Result expected;
    };
    // A comparison such as needed <= NaN is false, so this width has to end in the overflow
    // result.
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const Case cases[] = {
        // 5 x 48 = 240 needed, 360 - 96 - 72 - 8 = 184 available.
        {"360 wide, search field, four icons: Show hints moves into More",
         360,
         false,
         true,
         {icon, icon, icon, icon, hints},
         {{0, 1, 2, 3, More}, {4}}},
        {"the same bar without the search field fits exactly",
         344,
         false,
         false,
         {icon, icon, icon, icon, hints},
         {{0, 1, 2, 3, 4}, {}}},
        {"one pixel short of fitting",
         343,
         false,
         false,
         {icon, icon, icon, icon, hints},
         {{0, 1, 2, 3, More}, {4}}},
        {"a leading button takes 48 more",
         392,
         true,
         false,
         {icon, icon, icon, icon, hints},
         {{0, 1, 2, 3, 4}, {}}},
        {"icons and spacers stay even when they overflow",
         200,
         false,
         false,
         {icon, spacer(100), icon, hints},
         {{0, 1, 2, More}, {3}}},
        {"a spacer without a width counts 0",
         200,
         false,
         false,
         {spacer(std::nullopt), spacer(std::nullopt), hints},
         {{0, 1, 2}, {}}},
        {"room for one of two bar actions keeps the first",
         // needed 144 > available 136; room = 136 - 48 - 48 = 40: neither fits.
         240,
         false,
         false,
         {hints, icon, hints},
         {{1, More}, {0, 2}}},
        {"the first bar action stays, the tail moves",
         // available 192 < 240; room = 192 - 48 - 48 = 96: two stay.
         296,
         false,
         false,
         {hints, hints, icon, hints, hints},
         {{0, 1, 2, More}, {3, 4}}},
        {"a width that is not a number never fits", nan, false, false, {hints}, {{More}, {0}}},
        {"an unbounded width fits everything",
         std::numeric_limits<qreal>::infinity(),
         false,
         true,
         {icon, hints},
         {{0, 1}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BarFit::Result got = BarFit::fit(c.actions, c.width, c.leading, c.middle);
        EXPECT_EQ(got.row, c.expected.row);
        EXPECT_EQ(got.menu, c.expected.menu);
    }
}

} // namespace
} // namespace norvo
