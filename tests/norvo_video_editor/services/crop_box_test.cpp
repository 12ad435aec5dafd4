/*
 * Checks how a press on a picture is turned into a grip on the crop box and how that grip then
 * changes the box. Boxes are fractions of the picture while presses and moves are pixels, so both
 * calls take the picture's size to convert between them. Each table row presses once, compares the
 * grip, then feeds its moves through the box one after another and compares the final edges. A
 * separate test settles which corner wins when several are in reach.
 */
#include "norvo_video_editor/services/crop_box.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace norvo {
namespace {

// The sides differ so that mixing up the axes shows: 40 pixels are 0.1 across but 0.2 down.
constexpr QSizeF kPicture(400, 200);

// Compares edges with an absolute tolerance, since they come out of divisions and sums that round.
// It also works for an edge at 0.
void expectNear(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1e-9);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-9);
    EXPECT_NEAR(actual.right(), expected.right(), 1e-9);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1e-9);
}

struct DragCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits or underscores.
    const char* name;
    QRectF box;
    QPointF from;
    // Moves in pixels, one after the other.
    std::vector<QPointF> moves;
    std::optional<CropGrip> grip;
    QRectF after;

    friend void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }
};

class CropBoxTest : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(CropBoxTest, TakesTheRightGripAndKeepsTheBoxInBounds)
{
    const DragCase& c = GetParam();
    const std::optional<CropGrip> grip = CropBox::gripAt(c.box, c.from, kPicture);
    EXPECT_EQ(grip, c.grip);
    QRectF box = c.box;
    if (grip) {
        // Every move starts from the box the last one left, already held in bounds. In the first
        // row 500 pixels right would put the left edge at 0.1 + 1.25, but it stops at 0.8, a tenth
        // short of the right edge; the second move then does the same to the top.
        for (const QPointF& move : c.moves)
            box = CropBox::dragged(box, *grip, move, kPicture);
    }
    expectNear(box, c.after);
}

const QRectF kFresh = CropBox::fresh();

INSTANTIATE_TEST_SUITE_P(
    Cases, CropBoxTest,
    ::testing::Values(
        // A fresh box runs from 10 % to 90 %: pixels 40–360 across, 20–180 down.
        DragCase{"TopLeftPastBottomRightStopsAtATenth", kFresh, {42, 22}, {{500, 0}, {0, 300}},
                 CropGrip::topLeft, QRectF(QPointF(0.8, 0.8), QPointF(0.9, 0.9))},
        DragCase{"MiddleAgainstAnEdgeKeepsItsSize", kFresh, {200, 100}, {{-100, 0}, {-100, 0}},
                 CropGrip::move, QRectF(QPointF(0, 0.1), QPointF(0.8, 0.9))},
        DragCase{"MiddleDownAgainstTheBottom", QRectF(0.3, 0.3, 0.2, 0.2), {160, 80}, {{0, 1000}},
                 CropGrip::move, QRectF(0.3, 0.8, 0.2, 0.2)},
        DragCase{"TwentyPixelsOutsideDoesNothing", kFresh, {200, 200 - 0.0}, {{10, 10}}, std::nullopt,
                 kFresh},
        DragCase{"InsideSlackOfEightMovesTheBox", kFresh, {200, 186}, {{40, 0}}, CropGrip::move,
                 QRectF(QPointF(0.2, 0.1), QPointF(1.0, 0.9))},
        DragCase{"NearACornerInsideTheBoxTakesTheCorner", kFresh, {60, 40}, {{-40, -20}},
                 CropGrip::topLeft, QRectF(QPointF(0, 0), QPointF(0.9, 0.9))},
        DragCase{"BottomRightOutwardsStopsAtTheEdge", kFresh, {360, 180}, {{100, 100}},
                 CropGrip::bottomRight, QRectF(QPointF(0.1, 0.1), QPointF(1, 1))},
        DragCase{"TopRightInwardsStopsAtATenth", kFresh, {360, 20}, {{-1000, 1000}}, CropGrip::topRight,
                 QRectF(QPointF(0.1, 0.8), QPointF(0.2, 0.9))},
        DragCase{"BottomLeftMovesLeftAndBottom", kFresh, {40, 180}, {{-20, 10}}, CropGrip::bottomLeft,
                 QRectF(QPointF(0.05, 0.1), QPointF(0.9, 0.95))}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST(CropBoxGripTest, CornersAreTriedInOrderWhenTheyOverlap)
{
    // A box so small that a point lies within reach of all four corners.
    const QRectF tiny(QPointF(0.5, 0.5), QPointF(0.6, 0.6));
    // The box covers pixels 200–240 by 100–120, so this centre point is equally far from all four
    // corners and the order alone decides.
    EXPECT_EQ(CropBox::gripAt(tiny, {220, 110}, kPicture), CropGrip::topLeft);
    // 30 pixels right of the top right corner and 70 from the top left one, so the first corner
    // tried is out of reach here.
    EXPECT_EQ(CropBox::gripAt(tiny, {240 + 30, 100}, kPicture), CropGrip::topRight);
}

} // namespace
} // namespace norvo
