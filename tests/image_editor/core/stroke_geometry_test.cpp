/*
 * Checks how an eraser cuts strokes and how freehand points turn into a smooth path. Erasing is
 * tested at two levels: a bare polyline gives a touched flag and the pieces left, while a list of
 * strokes gives a record of changes that is then applied to build the new list. The expected cuts
 * come from one rule: paint goes wherever the eraser's path comes within its radius plus half the
 * stroke's width. The tests share nothing but a constant line and small builders, so they can run
 * in any order.
 */
#include <cmath>

#include <QPainterPath>
#include <QPolygonF>

#include <gtest/gtest.h>

#include "image_editor/core/stroke_geometry.h"

namespace image_editor {
namespace {

// Sums the straight distances between neighbouring points, so an empty line or a single point
// gives 0. A piece that doubled back on itself would come out longer than the gap between its
// ends.
double lengthOf(const QPolygonF& line)
{
    double total = 0;
    for (qsizetype i = 1; i < line.size(); ++i)
        total += std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
    return total;
}

// A horizontal line from (0, 0) to (100, 0), 10 wide: its painted edge is 5
// from the middle, so an eraser of radius 10 reaches 15 from its centre.
const QPolygonF kLine{QPointF(0, 0), QPointF(50, 0), QPointF(100, 0)};

// Half of the line's width, 5, is added to each radius. Crossing at x = 50 with radius 10 clears
// 35 to 65. The slanted pass has a reach of 10, so 2·|x − 20|/√5 = 10 puts the cuts 5·√5, about
// 11.18, to either side of 20. A lone eraser point at height 14.5 clears √(15² − 14.5²), about
// 3.84, each way. In the two-pass case the stretch at y = 40 is too far off to cut anything.
TEST(EraseTest, PiecesFollowWhereTheEraserPasses)
{
    struct Case
    {
        const char* what;
        QList<QPointF> eraser;
        double radius;
        bool touched;
        // The x ranges of the pieces left, in order.
        QList<std::pair<double, double>> pieces;
    } cases[] = {
        {"crossed in the middle",
         {QPointF(50, -40), QPointF(50, 40)},
         10,
         true,
         {{0, 35}, {65, 100}}},
        // The eraser's line x = 20 − y/2 is 2·|x − 20|/√5 from a point of the stroke.
        {"crossed slantwise",
         {QPointF(0, 40), QPointF(40, -40)},
         5,
         true,
         {{0, 20 - 5 * std::sqrt(5.0)}, {20 + 5 * std::sqrt(5.0), 100}}},
        {"touched at the end", {QPointF(110, 0)}, 10, true, {{0, 95}}},
        {"touched at the start", {QPointF(-3, 0)}, 10, true, {{12, 100}}},
        {"passes just beside", {QPointF(0, 15.5), QPointF(100, 15.5)}, 10, false, {{0, 100}}},
        {"edges just meet: the width counts",
         {QPointF(50, 14.5)},
         10,
         true,
         {{0, 50 - std::sqrt(15.0 * 15 - 14.5 * 14.5)},
          {50 + std::sqrt(15.0 * 15 - 14.5 * 14.5), 100}}},
        {"covered whole", {QPointF(-20, 0), QPointF(120, 0)}, 10, true, {}},
        {"missed far away", {QPointF(300, 300), QPointF(400, 300)}, 10, false, {{0, 100}}},
        {"two passes leave three pieces",
         {QPointF(20, -40), QPointF(20, 40), QPointF(80, 40), QPointF(80, -40)},
         5,
         true,
         {{0, 10}, {30, 70}, {90, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PolylineErase result = erasePolyline(kLine, 10, c.eraser, c.radius);
        // Touched is checked apart from the pieces: a missed line still comes back as one piece
        // from 0 to 100, while a line covered whole is touched and leaves no pieces.
        EXPECT_EQ(result.touched, c.touched);
        // A fatal check, because the loop below indexes both lists by the same i.
        ASSERT_EQ(result.pieces.size(), c.pieces.size());
        for (qsizetype i = 0; i < c.pieces.size(); ++i) {
            const QPolygonF& piece = result.pieces[i];
            EXPECT_NEAR(piece.first().x(), c.pieces[i].first, 1e-6);
            EXPECT_NEAR(piece.last().x(), c.pieces[i].second, 1e-6);
            // The right ends alone would not show a detour or a repeated point run between them,
            // so the length must equal the x range as well.
            EXPECT_NEAR(lengthOf(piece), c.pieces[i].second - c.pieces[i].first, 1e-6);
            for (const QPointF& p : piece)
                EXPECT_DOUBLE_EQ(p.y(), 0);
        }
    }
}

// The reach is 9 plus half of 2, so 10, and only the last side comes that near (0, 50). It is cut
// at x = 10, and both corners before the cut must survive exactly.
TEST(EraseTest, AKeptPieceKeepsTheLineCornersBetweenItsEnds)
{
    const QPolygonF bent{QPointF(0, 0), QPointF(50, 0), QPointF(50, 50), QPointF(0, 50)};
    const PolylineErase result = erasePolyline(bent, 2, {QPointF(0, 50)}, 9);
    ASSERT_EQ(result.pieces.size(), 1);
    EXPECT_EQ(result.pieces[0],
              QPolygonF({QPointF(0, 0), QPointF(50, 0), QPointF(50, 50), QPointF(10, 50)}));
}

// Width and colour are set explicitly so that a test can see whether the pieces inherit the style
// of the stroke they came from.
Stroke pen(QPainterPath path, double width = 4)
{
    Stroke stroke;
    stroke.path = std::move(path);
    stroke.style.width = width;
    stroke.style.color = Qt::blue;
    return stroke;
}

QPainterPath line(QPointF a, QPointF b)
{
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

// With width 4 and radius 6 the reach is 8. The eraser stops at y = 60, which is 40 short of the
// third stroke. Two strokes split in two and one is kept, so the list grows from 3 to 5.
TEST(EraseTest, StrokesTheEraserMeetsAreReplacedInPlaceByTheirPieces)
{
    const QList<Stroke> strokes{pen(line({0, 0}, {100, 0})), pen(line({0, 50}, {100, 50})),
                                pen(line({0, 100}, {100, 100}))};
    // Down through the first two strokes' middles, stopping short of the third.
    const StrokeErase erase = eraseStrokes(strokes, {QPointF(50, -20), QPointF(50, 60)}, 6);

    ASSERT_EQ(erase.erased.size(), 2);
    // The indices refer to the list before erasing, not to positions shifted by the pieces already
    // put in.
    EXPECT_EQ(erase.erased[0].index, 0);
    EXPECT_EQ(erase.erased[1].index, 1);
    EXPECT_EQ(erase.erased[0].original, strokes[0]);
    ASSERT_EQ(erase.erased[0].pieces.size(), 2);
    EXPECT_EQ(erase.erased[0].pieces[0].style.color, QColor(Qt::blue));
    EXPECT_EQ(erase.erased[0].pieces[0].style.width, 4);

    // Pieces take their stroke's place in the list, so the stacking order holds: 0 and 1 come from
    // the first stroke, 2 and 3 from the second.
    const QList<Stroke> after = erase.appliedTo(strokes);
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after[0].path.pointAtPercent(0), QPointF(0, 0));
    EXPECT_EQ(after[1].path.pointAtPercent(1), QPointF(100, 0));
    EXPECT_EQ(after[2].path.pointAtPercent(0).y(), 50);
    EXPECT_EQ(after[3].path.pointAtPercent(0).y(), 50);
    // Untouched and still on top.
    EXPECT_EQ(after[4], strokes[2]);
}

// Width 2 and radius 3 give a reach of 4, so the cuts around x = 60 fall near 56 and 64. The
// tolerance of 1 allows for the bend of the curve there.
TEST(EraseTest, CurvedStrokesAreCutWhereTheEraserPasses)
{
    const QPainterPath curve =
        smoothFreehand(QList<QPointF>{{0, 0}, {30, 40}, {60, 0}, {90, 40}, {120, 0}});
    const StrokeErase erase = eraseStrokes({pen(curve, 2)}, {QPointF(60, -30), QPointF(60, 60)}, 3);
    ASSERT_EQ(erase.erased.size(), 1);
    ASSERT_EQ(erase.erased[0].pieces.size(), 2);
    const QPainterPath& left = erase.erased[0].pieces[0].path;
    const QPainterPath& right = erase.erased[0].pieces[1].path;
    EXPECT_EQ(left.pointAtPercent(0), QPointF(0, 0));
    EXPECT_EQ(right.pointAtPercent(1), QPointF(120, 0));
    EXPECT_NEAR(left.pointAtPercent(1).x(), 56, 1);
    EXPECT_NEAR(right.pointAtPercent(0).x(), 64, 1);
    // The pieces keep to the curve closely enough to look smooth zoomed in 4×:
    // even between their points they stray less than a seventh of a pixel.
    QList<QPointF> dense;
    // The curve is sampled at 20001 places so that the distance to the nearest sample stands in
    // for the distance to the curve itself.
    for (int i = 0; i <= 20000; ++i)
        dense.append(curve.pointAtPercent(i / 20000.0));
    const auto stray = [&](QPointF p) {
        double nearest = 1e9;
        for (const QPointF& q : dense)
            nearest = std::min(nearest, std::hypot(p.x() - q.x(), p.y() - q.y()));
        return nearest;
    };
    for (const QPolygonF& piece : left.toSubpathPolygons()) {
        // Midpoints are measured because a straight segment strays from the curve between its
        // ends, while the ends themselves may lie right on it.
        for (qsizetype i = 1; i < piece.size(); ++i)
            EXPECT_LT(stray((piece[i - 1] + piece[i]) / 2), 0.14) << i;
    }
}

// The eraser's centre is 5 above the top edge and its reach is 6 + 2 = 8, so it meets the outline.
// A filled shape is then removed with no pieces, and applying the change leaves an empty list.
TEST(EraseTest, AFilledShapeTheEraserMeetsGoesWhole)
{
    QPainterPath box;
    box.addRect(0, 0, 40, 40);
    Stroke shape = pen(box);
    shape.style.fill = true;
    const StrokeErase erase = eraseStrokes({shape}, {QPointF(20, -5)}, 6);
    ASSERT_EQ(erase.erased.size(), 1);
    EXPECT_TRUE(erase.erased[0].pieces.isEmpty());
    EXPECT_TRUE(erase.appliedTo({shape}).isEmpty());
}

// The ends must match, but the curve may round off the points between them. Each of those needs a
// vertex of the flattened path less than 10 away.
TEST(SmoothTest, TheCurveKeepsBothEndsAndPassesNearTheMiddlePoints)
{
    const QList<QPointF> points{{10, 10}, {20, 30}, {40, 35}, {60, 20}, {70, 5}};
    const QPainterPath path = smoothFreehand(points);
    EXPECT_EQ(path.pointAtPercent(0), points.first());
    EXPECT_EQ(path.pointAtPercent(1), points.last());
    // Smooth: no corner where the pointer's straight segments met.
    const QPolygonF flat = path.toFillPolygon();
    // A plain polyline through the points would have one element per point, so more elements than
    // points shows that curves were added.
    EXPECT_GT(path.elementCount(), points.size());
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        double nearest = 1e9;
        for (const QPointF& p : flat)
            nearest = std::min(nearest, std::hypot(p.x() - points[i].x(), p.y() - points[i].y()));
        EXPECT_LT(nearest, 10) << i;
    }
}

// No points give an empty path. One point gives a move and a line whose end may differ from it by
// up to 0.01 in x but not in y, so even a dot has a segment to paint.
TEST(SmoothTest, ShortRunsAndLiftedPenGiveOneSubPathPerRun)
{
    EXPECT_TRUE(smoothFreehand(QList<QPointF>{}).isEmpty());
    const QPainterPath dot = smoothFreehand(QList<QPointF>{{5, 5}});
    EXPECT_EQ(dot.elementCount(), 2);
    EXPECT_NEAR(dot.pointAtPercent(1).x(), 5, 1e-2);
    EXPECT_EQ(dot.pointAtPercent(1).y(), 5);

    // The empty optional marks the pen being lifted. It must split the path in two, with no line
    // from (10, 0) to (0, 20).
    const QList<std::optional<QPointF>> lifted{QPointF(0, 0),  QPointF(10, 0), std::nullopt,
                                               QPointF(0, 20), QPointF(5, 25), QPointF(10, 20)};
    const QList<QPolygonF> runs = smoothFreehand(lifted).toSubpathPolygons();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].first(), QPointF(0, 0));
    EXPECT_EQ(runs[0].last(), QPointF(10, 0));
    EXPECT_EQ(runs[1].first(), QPointF(0, 20));
    EXPECT_EQ(runs[1].last(), QPointF(10, 20));
}

} // namespace
} // namespace image_editor
