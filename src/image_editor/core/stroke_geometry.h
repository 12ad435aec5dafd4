#pragma once

#include <optional>

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include "image_editor/core/edit_state.h"

namespace image_editor {

// The path of a freehand stroke through the pointer's points: quadratic
// curves through the midpoints, so it is smooth at any zoom, starting at the
// first point and ending at the last exactly. A single point is a dot.
QPainterPath smoothFreehand(const QList<QPointF>& points);
// The same for points with gaps (a none where the pen was lifted): one
// smoothed sub-path per run of points.
QPainterPath smoothFreehand(const QList<std::optional<QPointF>>& points);

/** @brief What an eraser pass left of one polyline. */
struct PolylineErase
{
    bool touched = false;
    // The parts that remain, in order along the line; none when it was
    // covered whole. When untouched, the line itself.
    QList<QPolygonF> pieces;
};

// Cuts from `line` (drawn `width` wide, round ends) every part the eraser
// (a disc of `radius` dragged along `eraser`) passes over. Widths count: a
// line is touched as soon as its painted edge meets the eraser's edge.
PolylineErase erasePolyline(const QPolygonF& line, double width, const QList<QPointF>& eraser,
                            double radius);

/** @brief One stroke an eraser pass met, and what remains of it. */
struct ErasedStroke
{
    qsizetype index = 0; // where it is in the list of strokes
    Stroke original;
    QList<Stroke> pieces; // polyline strokes of its look; none when wiped out
};

/** @brief What an eraser pass did to a list of strokes. */
struct StrokeErase
{
    QList<ErasedStroke> erased; // ascending by index

    bool isEmpty() const { return erased.isEmpty(); }
    // The strokes as they are after the pass: each erased stroke replaced by
    // its pieces in its own place, so what lay above it still does.
    QList<Stroke> appliedTo(QList<Stroke> strokes) const;
};

// Splits every stroke the eraser passes over into the pieces that remain
// (curves are flattened first), one stroke a piece. Filled shapes have no
// line to cut: a filled stroke the eraser meets goes whole.
StrokeErase eraseStrokes(const QList<Stroke>& strokes, const QList<QPointF>& eraser, double radius);

} // namespace image_editor
