#include "image_editor/core/stroke_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace image_editor {

namespace {

using Interval = std::pair<double, double>; // lo ≤ hi, or empty when lo > hi

constexpr Interval kEmpty{1, 0};

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

QPointF mid(QPointF a, QPointF b)
{
    return (a + b) / 2;
}

void addSmoothRun(QPainterPath& path, const QList<QPointF>& p)
{
    if (p.isEmpty())
        return;
    path.moveTo(p.first());
    if (p.size() == 1) {
        // The pen's round ends paint a dot on a line this short; a line of no
        // length at all is dropped by QPainterPath and would paint nothing.
        path.lineTo(p.first() + QPointF(1e-3, 0));
        return;
    }
    // Each point is a control point and the curve passes through the
    // midpoints between neighbours: smooth joins, and the ends stay exact.
    for (qsizetype i = 1; i + 1 < p.size(); ++i)
        path.quadTo(p[i], mid(p[i], p[i + 1]));
    path.lineTo(p.last());
}

// The part t ∈ [0, 1] of a + t·d inside the disc around `c` of radius r.
Interval insideDisc(QPointF a, QPointF d, QPointF c, double r)
{
    const QPointF ac = a - c;
    const double qa = dot(d, d);
    const double qb = 2 * dot(d, ac);
    const double qc = dot(ac, ac) - r * r;
    if (qa < 1e-12)
        return qc <= 0 ? Interval{0, 1} : kEmpty;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0)
        return kEmpty;
    const double root = std::sqrt(disc);
    return {std::max(0.0, (-qb - root) / (2 * qa)), std::min(1.0, (-qb + root) / (2 * qa))};
}

// Narrows [lo, hi] to where f0 + t·f1 ≥ 0.
void clipHalfPlane(double f0, double f1, Interval& t)
{
    if (std::abs(f1) < 1e-12) {
        if (f0 < 0)
            t = kEmpty;
        return;
    }
    const double root = -f0 / f1;
    if (f1 > 0)
        t.first = std::max(t.first, root);
    else
        t.second = std::min(t.second, root);
}

// The part t ∈ [0, 1] of a + t·d inside the capsule of radius r around the
// segment c0–c1. The capsule is convex, so the part is one interval: the
// hull of its parts in the two end discs and the middle rectangle.
Interval insideCapsule(QPointF a, QPointF d, QPointF c0, QPointF c1, double r)
{
    Interval hull = kEmpty;
    const auto join = [&](Interval i) {
        if (i.first > i.second)
            return;
        hull = hull.first > hull.second
                   ? i
                   : Interval{std::min(hull.first, i.first), std::max(hull.second, i.second)};
    };
    join(insideDisc(a, d, c0, r));
    const QPointF e = c1 - c0;
    const double length = std::sqrt(dot(e, e));
    if (length < 1e-9)
        return hull;
    join(insideDisc(a, d, c1, r));
    const QPointF u = e / length;
    const QPointF n(-u.y(), u.x());
    const QPointF a0 = a - c0;
    Interval rect{0, 1};
    clipHalfPlane(dot(a0, u), dot(d, u), rect);           // past c0
    clipHalfPlane(length - dot(a0, u), -dot(d, u), rect); // before c1
    clipHalfPlane(r - dot(a0, n), -dot(d, n), rect);      // left edge
    clipHalfPlane(r + dot(a0, n), dot(d, n), rect);       // right edge
    join(rect);
    return hull;
}

QPointF pointAt(const QPolygonF& line, double s)
{
    const qsizetype i = std::min<qsizetype>(qsizetype(s), line.size() - 2);
    const double t = s - double(i);
    return line[i] + (line[i + 1] - line[i]) * t;
}

double lengthOf(const QPolygonF& line)
{
    double total = 0;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF d = line[i] - line[i - 1];
        total += std::sqrt(dot(d, d));
    }
    return total;
}

// Curves as polylines fine enough to stay smooth when the view zooms in:
// Qt flattens to about half a pixel, so flatten four times larger and scale back.
QList<QPolygonF> flattened(const QPainterPath& path)
{
    constexpr double kFiner = 4;
    QList<QPolygonF> lines = path.toSubpathPolygons(QTransform::fromScale(kFiner, kFiner));
    const QTransform back = QTransform::fromScale(1 / kFiner, 1 / kFiner);
    for (QPolygonF& line : lines)
        line = back.map(line);
    return lines;
}

QPainterPath polylinePath(const QPolygonF& line)
{
    QPainterPath path;
    path.addPolygon(line);
    return path;
}

} // namespace

QPainterPath smoothFreehand(const QList<QPointF>& points)
{
    QPainterPath path;
    addSmoothRun(path, points);
    return path;
}

QPainterPath smoothFreehand(const QList<std::optional<QPointF>>& points)
{
    QPainterPath path;
    QList<QPointF> run;
    for (const auto& p : points) {
        if (p) {
            run.append(*p);
            continue;
        }
        addSmoothRun(path, run);
        run.clear();
    }
    addSmoothRun(path, run);
    return path;
}

PolylineErase erasePolyline(const QPolygonF& line, double width, const QList<QPointF>& eraser,
                            double radius)
{
    PolylineErase result;
    if (line.isEmpty() || eraser.isEmpty()) {
        result.pieces.append(line);
        return result;
    }
    // The eraser's edge meets the line's painted edge when the centres are
    // this far apart.
    const double reach = radius + width / 2;
    const auto erasedOnSegment = [&](QPointF a, QPointF d) {
        QList<Interval> cuts;
        for (qsizetype k = 0; k < eraser.size(); ++k) {
            const QPointF c0 = eraser[k];
            const QPointF c1 = k + 1 < eraser.size() ? eraser[k + 1] : c0;
            const Interval cut = insideCapsule(a, d, c0, c1, reach);
            if (cut.first <= cut.second)
                cuts.append(cut);
            if (eraser.size() > 1 && k + 2 == eraser.size())
                break;
        }
        return cuts;
    };

    if (line.size() == 1) {
        result.touched = !erasedOnSegment(line.first(), QPointF()).isEmpty();
        if (!result.touched)
            result.pieces.append(line);
        return result;
    }

    // Erased stretches along the whole line, measured as s = segment + t.
    QList<Interval> erased;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        for (const Interval& cut : erasedOnSegment(line[i], line[i + 1] - line[i]))
            erased.append({double(i) + cut.first, double(i) + cut.second});
    }
    if (erased.isEmpty()) {
        result.pieces.append(line);
        return result;
    }
    result.touched = true;
    std::sort(erased.begin(), erased.end());

    const double end = double(line.size() - 1);
    const auto keep = [&](double from, double to) {
        if (to <= from)
            return;
        QPolygonF piece;
        piece.append(pointAt(line, from));
        for (qsizetype v = qsizetype(std::floor(from)) + 1; double(v) < to; ++v)
            piece.append(line[v]);
        piece.append(pointAt(line, to));
        // Slivers of rounding at a cut paint nothing worth keeping.
        if (lengthOf(piece) > 1e-6)
            result.pieces.append(piece);
    };
    double from = 0;
    for (const Interval& cut : erased) {
        keep(from, cut.first);
        from = std::max(from, cut.second);
    }
    keep(from, end);
    return result;
}

StrokeErase eraseStrokes(const QList<Stroke>& strokes, const QList<QPointF>& eraser, double radius)
{
    StrokeErase result;
    const QRectF eraserBounds = QPolygonF(eraser).boundingRect();
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        const Stroke& stroke = strokes[i];
        // Most strokes lie far from a pass: skip them before any arithmetic.
        const double reach = radius + stroke.style.width / 2 + 1;
        if (!stroke.path.controlPointRect()
                 .adjusted(-reach, -reach, reach, reach)
                 .intersects(eraserBounds.adjusted(-0.5, -0.5, 0.5, 0.5)))
            continue;
        const QList<QPolygonF> lines = flattened(stroke.path);
        ErasedStroke erased{i, stroke, {}};
        bool touched = false;
        QList<QPolygonF> remaining;
        for (const QPolygonF& line : lines) {
            PolylineErase cut =
                erasePolyline(line, stroke.style.fill ? 0 : stroke.style.width, eraser, radius);
            touched = touched || cut.touched;
            remaining.append(cut.pieces);
        }
        if (!touched)
            continue;
        if (!stroke.style.fill) {
            for (const QPolygonF& piece : remaining)
                erased.pieces.append(Stroke{polylinePath(piece), stroke.style});
        }
        result.erased.append(std::move(erased));
    }
    return result;
}

QList<Stroke> StrokeErase::appliedTo(QList<Stroke> strokes) const
{
    // Descending, so the indexes of the strokes still to replace hold.
    for (auto it = erased.crbegin(); it != erased.crend(); ++it) {
        strokes.removeAt(it->index);
        for (qsizetype k = it->pieces.size() - 1; k >= 0; --k)
            strokes.insert(it->index, it->pieces[k]);
    }
    return strokes;
}

} // namespace image_editor
