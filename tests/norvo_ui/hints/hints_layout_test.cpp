/*
 * Checks the layout of hint bubbles as plain geometry, with no window and no real fonts: text
 * sizes come from small lambdas, so each expected rectangle can be worked out by hand. The tests
 * go from the parts to the whole: listing the candidate places with their costs, choosing one of
 * them, laying out a set of hints, and repeating that with smaller text. Hints without a bubble
 * end up in a list box. Some distances recur throughout: 10 between target and bubble, a limit 64
 * above the view's bottom, and the box ending 8 above that limit.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "norvo_ui/hints/hints_layout.h"

namespace norvo {
namespace {

using Side = HintsLayout::Side;

// Bubbles of one size at 16 px that shrink with the font, like text does.
HintsLayout::Measure sized(QSizeF at16)
{
    // Width and height scale with the font, and only the width is capped. A 100 × 60 bubble at
    // 11.2 px has a factor of 0.7 and measures 70 × 42. A list line at 14 px is 20 high.
    HintsLayout::Measure m;
    m.bubble = [at16](const QString&, qreal px, qreal maxWidth) {
        const qreal f = px / 16;
        return QSizeF(std::min(maxWidth, at16.width() * f), at16.height() * f);
    };
    m.listLine = [](qreal px) { return px + 6; };
    return m;
}

// "huge" never fits anywhere; everything else is a 100 × 30 bubble.
HintsLayout::Measure hugeOrSmall()
{
    // Ignores the font size, so shrinking the text never makes a huge bubble fit. Its height of
    // 2000 exceeds every view used here. The match is on the exact text "huge", not on messages
    // that begin with it.
    HintsLayout::Measure m;
    m.bubble = [](const QString& message, qreal, qreal maxWidth) {
        return message == QLatin1String("huge") ? QSizeF(maxWidth, 2000) : QSizeF(100, 30);
    };
    m.listLine = [](qreal) { return 20.0; };
    return m;
}

// Sets the size alone and leaves any other input at its default.
HintsLayout::Input view(qreal w, qreal h)
{
    HintsLayout::Input input;
    input.size = QSizeF(w, h);
    return input;
}

// Sides are compared by name so that a failed check prints words instead of an enum's raw value.
std::string sideName(Side side)
{
    switch (side) {
    case Side::above:
        return "above";
    case Side::below:
        return "below";
    case Side::left:
        return "left";
    case Side::right:
        return "right";
    }
    return "?";
}

// Positions in the list are part of what is tested, as the order decides ties and where a search
// stops. Each side of a ring has seven places: centred, then one, two and three steps left and
// right. A step is 50 + 8 = 58 and costs 0.058, so three cost 0.174. Going below adds 0.2, a side
// 0.4 and each further ring 0.6. Ring 0 fills 0 to 15, so ring 1 begins at 16.
TEST(HintsLayoutCandidates, AreTriedInRingsAboveThenBelowWithTheSidesInRingZero)
{
    struct Case
    {
        const char* name;
        QRectF target;
        size_t index;
        QRectF rect;
        Side side;
        qreal cost;
    };
    // 800 × 600 view, 100 × 30 bubble; the bottom limit is 600 − 64 = 536.
    const Case cases[] = {
        {"centred above first", {350, 300, 100, 40}, 0, {350, 260, 100, 30}, Side::above, 0},
        {"then half a bubble and 8 to the left",
         {350, 300, 100, 40},
         1,
         {292, 260, 100, 30},
         Side::above,
         0.058},
        {"and to the right", {350, 300, 100, 40}, 2, {408, 260, 100, 30}, Side::above, 0.058},
        {"three steps out", {350, 300, 100, 40}, 6, {524, 260, 100, 30}, Side::above, 0.174},
        {"below after the seven above",
         {350, 300, 100, 40},
         7,
         {350, 350, 100, 30},
         Side::below,
         0.2},
        {"left in ring 0", {350, 300, 100, 40}, 14, {240, 305, 100, 30}, Side::left, 0.4},
        {"right in ring 0", {350, 300, 100, 40}, 15, {460, 305, 100, 30}, Side::right, 0.4},
        {"ring 1 above, one bubble and 4 further",
         {350, 300, 100, 40},
         16,
         {350, 226, 100, 30},
         Side::above,
         0.6},
        {"ring 1 below", {350, 300, 100, 40}, 23, {350, 384, 100, 30}, Side::below, 0.8},
        {"no room above at the top: below first",
         {350, 0, 100, 20},
         0,
         {350, 30, 100, 30},
         Side::below,
         0.2},
        {"pushed inside the left edge, cost of the wanted place",
         {0, 300, 20, 20},
         0,
         {8, 260, 100, 30},
         Side::above,
         0},
        {"pushed inside the right edge",
         {780, 300, 20, 20},
         2,
         {692, 260, 100, 30},
         Side::above,
         0.058},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto all = HintsLayout::candidates(c.target, QSizeF(100, 30), view(800, 600));
        // Stops the case here if the list is too short, before the index is used.
        ASSERT_GT(all.size(), c.index);
        EXPECT_EQ(all[c.index].rect, c.rect);
        EXPECT_EQ(sideName(all[c.index].side), sideName(c.side));
        // Costs are sums of fractions, so they are compared with a tolerance.
        EXPECT_NEAR(all[c.index].cost, c.cost, 1e-9);
    }
}

// The tall target spans 20 to 500. Above it a bubble would start at 20 − 10 − 30 = −20; below it
// one would end at 500 + 10 + 30 = 540, past the limit of 536. Further rings lie further out and
// fail too, which leaves the sides, and at the left edge just the right one.
TEST(HintsLayoutCandidates, SkipSidesThatLeaveTheViewOrReachTheClosePill)
{
    struct Case
    {
        const char* name;
        QRectF target;
        size_t count;
    };
    const Case cases[] = {
        // 4 rings × 2 sides × 7 places, plus left and right.
        {"room everywhere", {350, 250, 100, 40}, 58},
        // Nothing above, nothing below the pill line, no side bubble at the left edge.
        {"tall target at the left edge", {0, 20, 40, 480}, 1},
        {"tall target in the middle", {350, 20, 100, 480}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HintsLayout::candidates(c.target, QSizeF(100, 30), view(800, 600)).size(),
                  c.count);
    }
}

// A score is the candidate's own cost plus what it covers. Overlap with a placed bubble or with
// its own target rules a candidate out, while overlap with another target merely makes it dearer.
// The candidates have different rectangles even where their costs are equal, so the result shows
// which one was taken.
TEST(HintsLayoutChoose, TakesTheLowestScoreAndStopsBelowFiveHundredths)
{
    const QRectF own(0, 100, 50, 50);
    struct Case
    {
        const char* name;
        std::vector<HintsLayout::Candidate> candidates;
        std::vector<QRectF> others;
        std::vector<QRectF> placed;
        // Index of the expected candidate, or empty when none may be used.
        std::optional<size_t> winner;
    };
    const HintsLayout::Candidate a{{0, 0, 50, 20}, Side::above, 0.0};
    const HintsLayout::Candidate b{{100, 0, 50, 20}, Side::above, 0.04};
    const HintsLayout::Candidate cheapLater{{200, 0, 50, 20}, Side::above, 0.01};
    const HintsLayout::Candidate dear{{300, 0, 50, 20}, Side::below, 0.2};
    const HintsLayout::Candidate alsoDear{{400, 0, 50, 20}, Side::below, 0.2};
    const HintsLayout::Candidate onOwn{{0, 120, 50, 20}, Side::below, 0.0};
    const Case cases[] = {
        {"the first good enough wins", {a, b}, {}, {}, 0},
        {"a candidate on a placed bubble is skipped", {a, b}, {}, {{10, 10, 5, 5}}, 1},
        {"touching edges do not overlap", {a, b}, {}, {{50, 0, 10, 20}}, 0},
        {"a candidate on its own target is skipped", {onOwn, dear}, {}, {}, 1},
        // 50 × 20 over another target adds 10; the dear one then wins.
        {"covering another target costs its area over 100", {a, dear}, {{0, 0, 50, 20}}, {}, 1},
        // 0.04 is good enough: the cheaper one after it is never looked at.
        {"the search stops at the first score below 0.05", {b, cheapLater}, {}, {}, 0},
        {"above 0.05 the search goes on to a cheaper one", {dear, cheapLater}, {}, {}, 1},
        {"a tie keeps the earlier", {dear, alsoDear}, {}, {}, 0},
        {"nothing fits", {onOwn}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto won = HintsLayout::choose(c.candidates, own, c.others, c.placed);
        // Must hold before either optional is read; the case with no winner ends here.
        ASSERT_EQ(won.has_value(), c.winner.has_value());
        if (won)
            EXPECT_EQ(*won, c.candidates[*c.winner]);
    }
}

// First counts the crossings for one far bubble against single obstacles, then shows their effect
// on the choice. The far place costs 0 and the near one 0.2, so the near one winning means that a
// single crossing outweighs 0.2.
TEST(HintsLayout, APointerThatWouldCrossABubbleOrPointerMakesItsPlaceDearer)
{
    using Placed = HintsLayout::Placed;
    const QRectF own{100, 100, 40, 20};
    // Its pointer runs straight down from (120, 19) to (120, 98).
    const HintsLayout::Candidate farAbove{{100, 0, 50, 20}, Side::above, 0.0};
    const HintsLayout::Candidate below{{100, 130, 50, 20}, Side::below, 0.2};
    // Covers x from 110 to 140 and y from 50 to 70, so the vertical pointer at x = 120 passes
    // through it. Its own pointer leaves to the right from x = 139 and does not meet that line,
    // hence a count of one.
    const Placed inTheWay{QRectF(110, 50, 30, 20), {300, 55, 20, 10}, Side::left};
    // A bubble whose pointer runs across the far bubble's pointer.
    const Placed crossingPointer{QRectF(0, 60, 40, 20), {200, 62, 20, 16}, Side::right};
    const Placed clear{QRectF(400, 0, 50, 20), {400, 40, 50, 20}, Side::above};

    EXPECT_EQ(HintsLayout::crossings({farAbove.rect, own, farAbove.side}, {inTheWay}), 1);
    EXPECT_EQ(HintsLayout::crossings({farAbove.rect, own, farAbove.side}, {crossingPointer}), 1);
    EXPECT_EQ(HintsLayout::crossings({farAbove.rect, own, farAbove.side}, {clear}), 0);
    // A placed bubble's pointer through the candidate bubble counts too.
    const Placed pointsThrough{QRectF(60, 0, 30, 20), {160, 5, 20, 10}, Side::left};
    EXPECT_EQ(HintsLayout::crossings({farAbove.rect, own, farAbove.side}, {pointsThrough}), 1);

    // The placed bubbles are passed twice, as plain rectangles for the overlap check and as whole
    // entries for the crossings. None of them overlaps either candidate, so the crossings alone
    // change the outcome.
    const std::vector<HintsLayout::Candidate> both{farAbove, below};
    EXPECT_EQ(HintsLayout::choose(both, own, {}, {*inTheWay.bubble}, {inTheWay}), below);
    EXPECT_EQ(HintsLayout::choose(both, own, {}, {*crossingPointer.bubble}, {crossingPointer}),
              below);
    EXPECT_EQ(HintsLayout::choose(both, own, {}, {*clear.bubble}, {clear}), farAbove);
}

// Follows one hint through the whole layout. With nothing else around, the first place that fits
// is expected, and no box, as no hint is left over. For the tall target the bubble is centred on y
// = 260, so it starts at 245, and 400 − 10 − 100 puts it at x = 290.
TEST(HintsLayout, PlacesEachBubbleWhereTheRulesSay)
{
    struct Case
    {
        const char* name;
        QRectF target;
        Side side;
        QRectF bubble;
    };
    const Case cases[] = {
        {"uncrowded: centred above", {350, 300, 100, 40}, Side::above, {350, 260, 100, 30}},
        {"at the very top: below", {350, 0, 100, 20}, Side::below, {350, 30, 100, 30}},
        // No room above or below in ring 0, nor in any later ring: the left
        // side (0.4) comes before anything further out.
        {"tall target: at its left", {400, 20, 40, 480}, Side::left, {290, 245, 100, 30}},
        {"tall target at the left edge: at its right",
         {0, 20, 40, 480},
         Side::right,
         {50, 245, 100, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Hint> hints{{QStringLiteral("Open"), c.target.toRect()}};
        const auto result = HintsLayout::layout(hints, view(800, 600), sized({100, 30}));
        ASSERT_EQ(result.placed.size(), 1u);
        ASSERT_TRUE(result.placed[0].bubble.has_value());
        EXPECT_EQ(sideName(result.placed[0].side), sideName(c.side));
        EXPECT_EQ(*result.placed[0].bubble, c.bubble);
        EXPECT_FALSE(result.box.has_value());
    }
}

// The targets are 44 apart and the bubbles 120 wide, so bubbles centred above two neighbours would
// overlap by 76. The test does not fix where they go, just that each hint gets a bubble and that
// none meets another bubble or any target.
TEST(HintsLayout, BubblesOfNeighboursNeverOverlap)
{
    std::vector<Hint> hints;
    for (int i = 0; i < 6; ++i)
        hints.push_back({QStringLiteral("Hint %1").arg(i), QRect(100 + i * 44, 300, 40, 40)});
    const auto result = HintsLayout::layout(hints, view(800, 600), sized({120, 30}));
    std::vector<QRectF> bubbles;
    for (const auto& p : result.placed) {
        ASSERT_TRUE(p.bubble.has_value());
        // Holds the bubbles seen so far, so each pair is compared once.
        for (const QRectF& other : bubbles)
            EXPECT_FALSE(p.bubble->intersects(other)) << p.bubble->x() << " meets " << other.x();
        for (const Hint& h : hints)
            EXPECT_FALSE(p.bubble->intersects(QRectF(h.rect)));
        bubbles.push_back(*p.bubble);
    }
}

// In the view 200 high the limit is at 136. At a scale of 0.8 the bubble would be 48 high,
// starting at 2 above the target, too near the top, or ending at 138 below it. At 0.7 it fits. In
// the view 100 high the limit is 36, while a bubble above would end at 50; with no scale doing
// better, the first result stays, at full size.
TEST(HintsLayoutAll, ShrinksTheTextInStepsAndKeepsTheLayoutWithFewestLeftovers)
{
    struct Case
    {
        const char* name;
        qreal viewHeight;
        qreal scale;
        qreal bubblePx;
        // Shrinks less than the bubbles do: where they are at 0.7 of their size, the list text is
        // at 0.85.
        qreal listPx;
        size_t leftovers;
    };
    // A full-width target at 60…80 in an 800-wide view: only above or below
    // can work, and the bubble (60 high at 16 px) fits above at 0.7 only
    // (42 high: 60 − 10 − 42 = 8 ≥ 4) when the view is 200 high.
    const Case cases[] = {
        {"roomy: the first scale", 600, 1.0, 16, 14, 0},
        {"tight: shrinks until it fits", 200, 0.7, 16 * 0.7, 14 * 0.85, 0},
        {"never fits: the first layout is kept", 100, 1.0, 16, 14, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Hint> hints{{QStringLiteral("Wide"), QRect(8, 60, 784, 20)}};
        auto input = view(800, c.viewHeight);
        const auto result = HintsLayout::layoutAll(hints, input, sized({100, 60}));
        EXPECT_DOUBLE_EQ(result.scale, c.scale);
        EXPECT_NEAR(result.bubbleFontPx, c.bubblePx, 1e-9);
        EXPECT_NEAR(result.listFontPx, c.listPx, 1e-9);
        EXPECT_EQ(result.leftovers().size(), c.leftovers);
    }
}

// An entry is numbered by its hint's place in the input, starting from 1, so "huge 0" is number 1.
// Twelve leftovers give eight entries and a ninth line for the other four.
TEST(HintsLayoutBox, ListsEightLeftoversThenHowManyMore)
{
    struct Case
    {
        int count;
        QStringList lines;
    };
    const Case cases[] = {
        {1, {QStringLiteral("1 · huge 0")}},
        {3,
         {QStringLiteral("1 · huge 0"), QStringLiteral("2 · huge 1"),
          QStringLiteral("3 · huge 2")}},
        {12,
         {QStringLiteral("1 · huge 0"), QStringLiteral("2 · huge 1"), QStringLiteral("3 · huge 2"),
          QStringLiteral("4 · huge 3"), QStringLiteral("5 · huge 4"), QStringLiteral("6 · huge 5"),
          QStringLiteral("7 · huge 6"), QStringLiteral("8 · huge 7"),
          QStringLiteral("and 4 more")}},
    };
    HintsLayout::Measure neverFits = hugeOrSmall();
    // Replaces the lambda that tests for the exact text, because the messages here carry a number
    // and would otherwise count as small and get bubbles.
    neverFits.bubble = [](const QString&, qreal, qreal maxWidth) { return QSizeF(maxWidth, 2000); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<Hint> hints;
        for (int i = 0; i < c.count; ++i)
            hints.push_back({QStringLiteral("huge %1").arg(i), QRect(20 + 60 * i, 100, 40, 40)});
        const auto result = HintsLayout::layoutAll(hints, view(800, 600), neverFits);
        // All the leftovers are counted, including those the box mentions just as a number.
        EXPECT_EQ(result.leftovers().size(), static_cast<size_t>(c.count));
        EXPECT_EQ(HintsLayout::boxLines(hints, result), c.lines);
        // 420 wide, centred, its bottom 8 above the pill line (536), a line
        // of 20 per entry plus 16.
        ASSERT_TRUE(result.box.has_value());
        // Nine lines make 9 × 20 + 16 = 196, so the box runs from 332 to 528. The "and more" line
        // counts like any other.
        const qreal height = c.lines.size() * 20.0 + 16;
        EXPECT_EQ(*result.box, QRectF(190, 528 - height, 420, height));
    }
}

// Between 4 and 128 there are 124, less 16 of padding, which leaves 108 and so five whole lines.
// The last is needed to say how many are missing, so four hints are listed and eight are counted.
// The box is then 116 high and starts at 12.
TEST(HintsLayoutBox, ListsFewerByNumberWhenTheViewIsTooShort)
{
    // 200 high: the box ends at 128 and may start at 4, room for 5 lines of 20.
    HintsLayout::Measure neverFits = hugeOrSmall();
    neverFits.bubble = [](const QString&, qreal, qreal maxWidth) { return QSizeF(maxWidth, 2000); };
    std::vector<Hint> hints;
    for (int i = 0; i < 12; ++i)
        hints.push_back({QStringLiteral("huge %1").arg(i), QRect(20 + 60 * i, 20, 40, 40)});
    const auto result = HintsLayout::layoutAll(hints, view(800, 200), neverFits);
    EXPECT_EQ(HintsLayout::boxLines(hints, result),
              (QStringList{QStringLiteral("1 · huge 0"), QStringLiteral("2 · huge 1"),
                           QStringLiteral("3 · huge 2"), QStringLiteral("4 · huge 3"),
                           QStringLiteral("and 8 more")}));
    ASSERT_TRUE(result.box.has_value());
    EXPECT_EQ(*result.box, QRectF(190, 12, 420, 116));
}

// The box starts at 492 and spans x from 190 to 610, so it lies across the small hint's bubble as
// soon as that reaches below 492. That bubble is given up and its hint moves to the list, which
// raises the box from 36 to 56 high.
TEST(HintsLayoutBox, SwallowsTheBubblesItCovers)
{
    struct Case
    {
        const char* name;
        int targetTop;
        size_t leftovers;
    };
    // One hint never fits, so a box of one line stands at 492…528; the small
    // hint's bubble sits 40 above its target's top.
    const Case cases[] = {
        {"bubble clear of the box", 500, 1},             // bubble 460…490
        {"bubble under the box joins the list", 505, 2}, // bubble 465…495
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Hint> hints{{QStringLiteral("huge"), QRect(20, 20, 40, 40)},
                                      {QStringLiteral("small"), QRect(350, c.targetTop, 100, 20)}};
        // Uses the single layout, not the one that retries with smaller text, so the result is
        // that of one pass.
        const auto result = HintsLayout::layout(hints, view(800, 600), hugeOrSmall());
        EXPECT_EQ(result.leftovers().size(), c.leftovers);
        ASSERT_TRUE(result.box.has_value());
        EXPECT_EQ(result.box->height(), c.leftovers * 20.0 + 16);
    }
}

// A badge is 20 square and reaches 6 past the target's corner, up and to the right: a right edge
// at 150 gives x = 136 and a top of 100 gives y = 94. It is then pushed back inside the view, so
// at the right edge 786 becomes 780 and at the bottom 584 becomes 580.
TEST(HintsLayout, BadgesSitOnTheTargetsTopRightCornerInsideTheView)
{
    struct Case
    {
        const char* name;
        QRectF target;
        QRectF badge;
    };
    const Case cases[] = {
        {"middle", {100, 100, 50, 30}, {136, 94, 20, 20}},
        {"top edge", {100, 0, 50, 30}, {136, 0, 20, 20}},
        {"right edge", {760, 200, 40, 30}, {780, 194, 20, 20}},
        {"bottom-left corner", {0, 590, 10, 10}, {0, 580, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HintsLayout::badgeRect(c.target, QSizeF(800, 600)), c.badge);
    }
}

// A pointer begins 1 inside the bubble's edge and ends 2 outside the target, in line with the
// target's centre. Its start is held away from the bubble's corners, by 12 along the top and
// bottom edges and by 8 along the sides. A bubble starting at x = 115 therefore gives 127 instead
// of 120, and the pointer slants.
TEST(HintsLayout, PointersRunFromTheBubbleEdgeToTheOutline)
{
    struct Case
    {
        const char* name;
        QRectF bubble;
        Side side;
        QPointF start;
        QPointF end;
    };
    const QRectF target(100, 100, 40, 40); // centre 120, 120
    const Case cases[] = {
        {"above", {70, 50, 100, 40}, Side::above, {120, 89}, {120, 98}},
        {"below", {70, 150, 100, 40}, Side::below, {120, 151}, {120, 142}},
        // The pointer leaves 12 from the bubble's corners and still ends at the target's middle.
        {"above, bubble far right", {115, 50, 100, 40}, Side::above, {127, 89}, {120, 98}},
        {"below, bubble far left", {0, 150, 60, 40}, Side::below, {48, 151}, {120, 142}},
        {"left", {0, 100, 90, 40}, Side::left, {89, 120}, {98, 120}},
        {"right", {150, 100, 90, 40}, Side::right, {151, 120}, {142, 120}},
        {"right, bubble low: 8 from its top",
         {150, 118, 90, 40},
         Side::right,
         {151, 126},
         {142, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [start, end] = HintsLayout::pointer({c.bubble, target, c.side});
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

} // namespace
} // namespace norvo
