/*
 * Checks the geometry behind the crop frame: which grip a point hits, which ratios the choices
 * stand for, and how a drag reshapes the box. Everything works on plain rectangles and needs no
 * widget. The same box inside the same bounds serves throughout, so expected values can be worked
 * out from its sides: 100 to 300 across and 100 to 200 down, in a picture of 400 × 300.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "image_editor/ui/crop_box.h"

namespace image_editor {
namespace {

const QRectF kBounds(0, 0, 400, 300);
const QRectF kBox(100, 100, 200, 100);

// The tolerance is 10 on either side of an edge. (305, 95) is 5 outside both ways and still hits
// the corner, while (320, 150) is 20 past the right edge and hits nothing. Corners must win over
// edges, since (100, 100) is also on the top and left sides.
TEST(CropBox, GripsAreFoundAtCornersEdgesAndInside)
{
    struct Case
    {
        QPointF at;
        CropGrip grip;
    };
    const Case cases[] = {
        {{100, 100}, CropGrip::topLeft},     {{305, 95}, CropGrip::topRight},
        {{300, 200}, CropGrip::bottomRight}, {{96, 204}, CropGrip::bottomLeft},
        {{200, 100}, CropGrip::top},         {{200, 205}, CropGrip::bottom},
        {{95, 150}, CropGrip::left},         {{300, 150}, CropGrip::right},
        {{200, 150}, CropGrip::inside},      {{50, 50}, CropGrip::none},
        {{320, 150}, CropGrip::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        EXPECT_EQ(crop_box::gripAt(kBox, c.at, 10), c.grip);
    }
}

// The table is in the order the choices are offered, so it pins that order along with the labels.
// A free crop has no ratio at all, and the original one follows the picture: 400 / 300 = 4 / 3.
TEST(CropBox, AspectChoicesGiveTheirRatios)
{
    const QSizeF picture(400, 300);
    struct Case
    {
        CropAspect aspect;
        const char* label;
        std::optional<double> ratio;
    };
    const Case cases[] = {
        {CropAspect::free, "Free", std::nullopt}, {CropAspect::original, "Original", 4.0 / 3.0},
        {CropAspect::square, "Square", 1.0},      {CropAspect::r4x3, "4:3", 4.0 / 3.0},
        {CropAspect::r3x4, "3:4", 0.75},          {CropAspect::r16x9, "16:9", 16.0 / 9.0},
        {CropAspect::r9x16, "9:16", 9.0 / 16.0},
    };
    // Must hold before the loop, which indexes the choices by the table's positions.
    ASSERT_EQ(crop_box::aspects().size(), std::size(cases));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(crop_box::aspects()[i], c.aspect);
        EXPECT_EQ(crop_box::label(c.aspect), QString::fromLatin1(c.label));
        const auto ratio = crop_box::ratio(c.aspect, picture);
        ASSERT_EQ(ratio.has_value(), c.ratio.has_value());
        if (ratio) {
            EXPECT_NEAR(*ratio, *c.ratio, 1e-9);
            // Fitting may change the size of the box but has to stay in the picture and keep its
            // horizontal centre. The vertical centre is not checked.
            const QRectF fitted = crop_box::fitRatio(kBox, *ratio, kBounds);
            EXPECT_NEAR(fitted.width() / fitted.height(), *ratio, 1e-6);
            EXPECT_TRUE(kBounds.contains(fitted));
            EXPECT_NEAR(fitted.center().x(), kBox.center().x(), 1e-6);
        }
    }
}

// Without a ratio each side moves by its own part of the delta. The bottom right corner goes from
// (300, 200) to (350, 240), and the right edge ignores the 70 downwards. Moving the whole box by
// 500 stops at x = 400 − 200 = 200 with the size unchanged. A left edge dragged past the right one
// halts at the minimum width instead of turning the box over.
TEST(CropBox, DraggingAGripMovesOnlyItsSidesAndStaysInside)
{
    struct Case
    {
        const char* name;
        CropGrip grip;
        QPointF delta;
        QRectF expected;
    };
    const Case cases[] = {
        {"bottom right grows", CropGrip::bottomRight, {50, 40}, {100, 100, 250, 140}},
        {"top left shrinks", CropGrip::topLeft, {30, 20}, {130, 120, 170, 80}},
        {"right edge only widens", CropGrip::right, {40, 70}, {100, 100, 240, 100}},
        {"top edge stops at the picture", CropGrip::top, {0, -500}, {100, 0, 200, 200}},
        {"crossing the anchor stops at the smallest",
         CropGrip::left,
         {400, 0},
         {300 - crop_box::kMinSide, 100, crop_box::kMinSide, 100}},
        {"inside moves, clamped", CropGrip::inside, {500, 10}, {200, 110, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF box = crop_box::dragged(kBox, c.grip, c.delta, kBounds, std::nullopt);
        EXPECT_NEAR(box.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(box.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(box.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(box.height(), c.expected.height(), 1e-9);
    }
}

// Runs the eight resizing grips against small drags in both directions and against drags far
// beyond the picture, where clamping one side must bring the other along to keep the ratio.
TEST(CropBox, AHeldRatioSurvivesEveryGrip)
{
    const double ratio = 16.0 / 9.0;
    const QRectF start = crop_box::fitRatio(kBox, ratio, kBounds);
    for (CropGrip grip :
         {CropGrip::topLeft, CropGrip::top, CropGrip::topRight, CropGrip::right,
          CropGrip::bottomRight, CropGrip::bottom, CropGrip::bottomLeft, CropGrip::left}) {
        for (QPointF delta :
             {QPointF(60, 35), QPointF(-60, -35), QPointF(900, 900), QPointF(-900, 5)}) {
            SCOPED_TRACE(testing::Message()
                         << int(grip) << " by " << delta.x() << "," << delta.y());
            const QRectF box = crop_box::dragged(start, grip, delta, kBounds, ratio);
            EXPECT_NEAR(box.width() / box.height(), ratio, 1e-6);
            // The tiny slack absorbs floating-point rounding in the ratio arithmetic and nothing
            // more.
            EXPECT_GE(box.left(), -1e-9);
            EXPECT_GE(box.top(), -1e-9);
            EXPECT_LE(box.right(), kBounds.right() + 1e-9);
            EXPECT_LE(box.bottom(), kBounds.bottom() + 1e-9);
            // Checking the height is enough for the minimum: at 16:9 the width is always the
            // longer side.
            EXPECT_GE(box.height(), crop_box::kMinSide - 1e-9);
        }
    }
    // A corner keeps the opposite corner where it was.
    const QRectF grown = crop_box::dragged(start, CropGrip::bottomRight, {20, 0}, kBounds, ratio);
    EXPECT_EQ(grown.topLeft(), start.topLeft());
    EXPECT_GT(grown.width(), start.width());
}

} // namespace
} // namespace image_editor
