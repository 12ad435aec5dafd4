/*
 * Checks what HighlighterPathBuilder makes of a list of points, in which an empty entry stands for
 * a lifted pen, and what it does to the paint it is given. The path is compared element by
 * element, the paint field by field, and at last the two are drawn together and single pixels are
 * read. The builder changes the caller's own paint, so the tests read it after build().
 */
#include <optional>
#include <vector>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "norvo_photo_editor/ui/highlighter_path_builder.h"

namespace norvo::test {
namespace {

using image_editor::PaintStyle;

// A flat copy of a path element, so that the expected paths can be written as plain tables.
struct Element
{
    bool move; // starts a sub-path; otherwise a straight line to the point
    double x, y;
};

std::vector<Element> elementsOf(const QPainterPath& path)
{
    std::vector<Element> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Curves are refused here because the struct could not tell them from lines: every element
        // that is not a move is recorded as a line.
        EXPECT_TRUE(e.isMoveTo() || e.isLineTo()) << "element " << i << " is a curve";
        out.push_back({e.isMoveTo(), e.x, e.y});
    }
    return out;
}

// The points are scaled and the first one after a lift starts a new sub-path. At scale 2, the
// point (2, 2) after the lift becomes a move to (4, 4).
TEST(HighlighterPathBuilder, PointsBecomeScaledStraightSubPathsSplitWherePenWasLifted)
{
    const auto none = std::nullopt;
    const struct
    {
        const char* name;
        QList<std::optional<QPointF>> points;
        double scale;
        std::vector<Element> expected;
    } cases[] = {
        {"one stroke", {QPointF(1, 1), QPointF(2, 2), QPointF(3, 1)}, 1,
         {{true, 1, 1}, {false, 2, 2}, {false, 3, 1}}},
        {"lifted once, scaled", {QPointF(1, 1), QPointF(2, 1), none, QPointF(2, 2), QPointF(3, 3)}, 2,
         {{true, 2, 2}, {false, 4, 2}, {true, 4, 4}, {false, 6, 6}}},
        {"nones at the start and twice in a row",
         {none, QPointF(1, 2), QPointF(2, 2), none, none, QPointF(5, 5), QPointF(6, 5)}, 0.5,
         {{true, 0.5, 1}, {false, 1, 1}, {true, 2.5, 2.5}, {false, 3, 2.5}}},
        // A lone point between two lifts is joined to neither neighbour and
        // draws nothing: a flat-ended line of no length has no area.
        {"a lone point", {QPointF(0, 0), QPointF(1, 0), none, QPointF(9, 9), none, QPointF(2, 2), QPointF(3, 3)}, 1,
         {{true, 0, 0}, {false, 1, 0}, {true, 2, 2}, {false, 3, 3}}},
        {"nothing", {}, 3, {}},
        {"only lifts", {none, none}, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaintStyle paint;
        HighlighterPathBuilder builder(c.points, c.scale, paint);
        const std::vector<Element> got = elementsOf(builder.build());
        // The sizes have to agree before the loop, which indexes both lists by the same number.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].move, c.expected[i].move);
            EXPECT_DOUBLE_EQ(got[i].x, c.expected[i].x);
            EXPECT_DOUBLE_EQ(got[i].y, c.expected[i].y);
        }
    }
}

TEST(HighlighterPathBuilder, ThePaintKeepsItsHueAtFortyPercentOfItsOpacityWithFlatEnds)
{
    // The new opacity is the chosen one times 0.4, so 0.5 becomes 0.2 and a colour that cannot be
    // seen stays that way.
    const struct
    {
        QColor chosen;
        double alpha;
    } cases[] = {
        {QColor::fromRgb(0xFFFDD835), 0.4},  // opaque yellow
        {QColor::fromRgbF(0.9f, 0.2f, 0.2f, 0.5f), 0.2},
        {QColor::fromRgbF(0.1f, 0.5f, 0.9f, 0.0f), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.name(QColor::HexArgb).toStdString());
        // Cap, join and fill start out different from what is expected, so they pass only if the
        // builder sets them. The width is expected to stay 12.
        PaintStyle paint{c.chosen, 12, Qt::RoundCap, Qt::MiterJoin, true};
        HighlighterPathBuilder builder({QPointF(0, 0), QPointF(10, 0)}, 1, paint);
        builder.build();
        EXPECT_NEAR(paint.color.alphaF(), c.alpha, 0.005);
        // rgb() leaves the opacity out, so this compares the hue alone.
        EXPECT_EQ(paint.color.rgb(), c.chosen.rgb());
        EXPECT_EQ(paint.cap, Qt::FlatCap);
        EXPECT_EQ(paint.join, Qt::RoundJoin);
        EXPECT_FALSE(paint.fill);
        EXPECT_DOUBLE_EQ(paint.width, 12);
    }
}

TEST(HighlighterPathBuilder, AnOpaqueYellowStrokeShowsTheWhiteUnderItAndEndsSquare)
{
    const QColor yellow = QColor::fromRgb(0xFFFDD835);
    PaintStyle paint{yellow, 10, Qt::RoundCap, Qt::RoundJoin, false};
    HighlighterPathBuilder builder({QPointF(20, 20), QPointF(80, 20)}, 1, paint);
    const QPainterPath path = builder.build();

    QImage page(100, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The pen is made from the paint as the builder left it, so it has to come after build().
    painter.setPen(QPen(paint.color, paint.width, Qt::SolidLine, paint.cap, paint.join));
    painter.drawPath(path);
    painter.end();

    const QColor middle = page.pixelColor(50, 20);
    // 40 % yellow over white.
    EXPECT_NEAR(middle.red(), 255 * 0.6 + yellow.red() * 0.4, 2);
    // Blue shows the mix best: 255 * 0.6 + 53 * 0.4 is about 174, far from both the white and the
    // yellow.
    EXPECT_NEAR(middle.green(), 255 * 0.6 + yellow.green() * 0.4, 2);
    EXPECT_NEAR(middle.blue(), 255 * 0.6 + yellow.blue() * 0.4, 2);
    // Flat ends stop at the last point: nothing past it, where a round cap would reach.
    EXPECT_EQ(page.pixelColor(83, 20), QColor(Qt::white));
    // The line runs from 20 to 80 and is 10 wide, so round caps would cover 15 to 85. The pixels
    // at 17 and 83 lie inside that reach but outside the flat ends.
    EXPECT_EQ(page.pixelColor(17, 20), QColor(Qt::white));
}

} // namespace
} // namespace norvo::test
