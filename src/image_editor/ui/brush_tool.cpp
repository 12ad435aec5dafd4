/*
 * Collects pointer positions between press and release, converted from view to source pixels, and
 * turns them into one stroke or one eraser track. The tool's mode picks the branch at each step:
 * press starts a collection, move extends it, and release folds in the last point, empties the
 * shared lists and hands the result to a handler. The same build function serves the live preview
 * and the finished stroke, so what is kept matches what was shown. The hover point is the
 * exception to source pixels: it stays in view pixels for the eraser's ring.
 */
#include "image_editor/ui/brush_tool.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "image_editor/core/stroke_geometry.h"
#include "image_editor/ui/editor_look.h"
#include "image_editor/ui/photo_canvas.h"

namespace image_editor {

namespace {

constexpr double kHeadAngle = 0.5; // radians either side of the shaft

bool isFreehand(PaintMode mode)
{
    return mode == PaintMode::freeStyle || mode == PaintMode::freeStyleArrowStart;
}

// Two short lines from `tip` back along the direction from `from`, sized by the stroke.
void addHead(QPainterPath& path, const QPointF& from, const QPointF& tip, double width)
{
    // With `from` equal to `tip` there is no direction and the angle would come out as 0, so both
    // callers in build check that the points differ first.
    const double angle = std::atan2(tip.y() - from.y(), tip.x() - from.x());
    // The floor of 12 keeps the head visible on thin strokes: a width of 2 gives 12, a width of 6
    // gives 24.
    const double length = std::max(12.0, width * 4);
    for (double side : {-kHeadAngle, kHeadAngle}) {
        // Each side starts its own subpath at the tip, so the head is not joined to wherever the
        // shaft ended.
        path.moveTo(tip);
        path.lineTo(tip - QPointF(std::cos(angle + side), std::sin(angle + side)) * length);
    }
}

// Drops the pen lifts. The result serves for finding ends and distances; smoothing and path
// builders still get the full list with its gaps.
QList<QPointF> present(const QList<std::optional<QPointF>>& points)
{
    QList<QPointF> kept;
    for (const auto& point : points) {
        if (point)
            kept.append(*point);
    }
    return kept;
}

} // namespace

BrushTool::BrushTool(Handlers handlers) : m_handlers(std::move(handlers)) {}

Stroke BrushTool::build(const PaintTool& tool, const QList<std::optional<QPointF>>& points,
                        PaintStyle style)
{
    Stroke stroke;
    const QList<QPointF> kept = present(points);
    if (kept.isEmpty())
        return stroke;
    // A builder replaces the built-in drawing for both freehand modes, including the arrow: no
    // head is added here after it has run.
    if (isFreehand(tool.mode) && tool.pathBuilder) {
        // Points are already in picture pixels, so the builder's scale is one.
        std::unique_ptr<PathBuilder> builder = tool.pathBuilder(points, 1.0, style);
        stroke.path = builder->build();
        stroke.style = style;
        return stroke;
    }
    const QPointF first = kept.first();
    const QPointF last = kept.last();
    switch (tool.mode) {
    case PaintMode::freeStyle:
        stroke.path = smoothFreehand(points);
        break;
    case PaintMode::freeStyleArrowStart: {
        stroke.path = smoothFreehand(points);
        // The head points back along the first stretch of the line that is
        // long enough to give a direction.
        const double reach = std::max(8.0, style.width * 3);
        QPointF from = kept.size() > 1 ? kept[1] : first;
        // When no point is far enough away, `from` ends up as the last one, so a short line still
        // gets a direction. If that equals the first point, the head is left out.
        for (const QPointF& point : kept) {
            from = point;
            if (std::hypot(point.x() - first.x(), point.y() - first.y()) >= reach)
                break;
        }
        if (from != first)
            addHead(stroke.path, from, first, style.width);
        break;
    }
    case PaintMode::line:
        stroke.path.moveTo(first);
        stroke.path.lineTo(last);
        break;
    case PaintMode::arrow:
        stroke.path.moveTo(first);
        stroke.path.lineTo(last);
        if (last != first)
            addHead(stroke.path, first, last, style.width);
        break;
    case PaintMode::rect:
        // A drag up or to the left gives negative sizes, which normalizing turns round: (50, 40)
        // to (10, 20) becomes a 40 by 20 box at (10, 20).
        stroke.path.addRect(QRectF(first, last).normalized());
        break;
    case PaintMode::circle:
        stroke.path.addEllipse(QRectF(first, last).normalized());
        break;
    case PaintMode::eraser:
    case PaintMode::moveAndZoom:
        break;
    }
    stroke.style = style;
    return stroke;
}

std::optional<Stroke> BrushTool::liveStroke() const
{
    if (!m_drawing || m_points.isEmpty())
        return std::nullopt;
    return build(m_tool, m_points, m_style);
}

bool BrushTool::press(PhotoCanvas& canvas, const QPointF& at, Qt::KeyboardModifiers)
{
    const QPointF source = canvas.viewToSource(at);
    switch (m_tool.mode) {
    case PaintMode::moveAndZoom:
        return false;
    case PaintMode::eraser:
        // The radius is fixed at the press, so a later change of zoom does not alter this track.
        // At a scale of 0.5, 14 view pixels become 28 source pixels.
        m_radius = kEraserViewRadius / canvas.sourceScale();
        m_track = {source};
        m_hover = at;
        break;
    default:
        m_drawing = true;
        // The style is settled at the press; a colour or width set during the drag waits for the
        // next stroke.
        m_style = PaintStyle{};
        m_style.color = m_colour;
        m_style.width = m_viewWidth / canvas.sourceScale();
        m_points = {source};
        break;
    }
    if (m_handlers.changed)
        m_handlers.changed();
    return true;
}

void BrushTool::move(PhotoCanvas& canvas, const QPointF& at)
{
    const QPointF source = canvas.viewToSource(at);
    m_hover = at;
    if (m_tool.mode == PaintMode::eraser) {
        // A pointer that rests on one spot adds no repeated points.
        if (m_track.isEmpty() || m_track.last() != source)
            m_track.append(source);
    } else if (m_drawing) {
        if (isFreehand(m_tool.mode)) {
            if (!m_points.last() || *m_points.last() != source)
                m_points.append(source);
        } else {
            // Shapes need their two ends only.
            m_points = {m_points.first(), source};
        }
    }
    if (m_handlers.changed)
        m_handlers.changed();
}

void BrushTool::release(PhotoCanvas& canvas, const QPointF& at)
{
    // The release position goes through move first, so the stroke or track ends exactly where the
    // pointer was lifted.
    move(canvas, at);
    if (m_tool.mode == PaintMode::eraser) {
        // The track is emptied before the handler runs, so a handler that asks for the eraser's
        // track finds none.
        const QList<QPointF> track = std::exchange(m_track, {});
        if (m_handlers.erase)
            m_handlers.erase(track, m_radius);
        return;
    }
    if (!m_drawing)
        return;
    // This must come before the drawing flag is cleared, since liveStroke returns nothing once it
    // is false.
    const std::optional<Stroke> stroke = liveStroke();
    // A shape of no size is a slip of the finger, not a stroke; a freehand dot is kept.
    const QList<QPointF> kept = present(m_points);
    const bool slip = !isFreehand(m_tool.mode) && (kept.size() < 2 || kept.first() == kept.last());
    // The live stroke is gone before the handler is called, so a repaint from there cannot show it
    // alongside the kept one.
    m_drawing = false;
    m_points.clear();
    if (stroke && !stroke->path.isEmpty() && !slip) {
        if (m_handlers.stroke)
            m_handlers.stroke(*stroke);
    } else if (m_handlers.changed) {
        // A dropped stroke still has to be announced, or its preview would stay on screen.
        m_handlers.changed();
    }
}

Qt::CursorShape BrushTool::hover(PhotoCanvas& canvas, const QPointF& at)
{
    if (m_tool.mode == PaintMode::eraser) {
        m_hover = at;
        canvas.update();
        return Qt::BlankCursor;
    }
    m_hover.reset();
    return m_tool.mode == PaintMode::moveAndZoom ? Qt::OpenHandCursor : Qt::CrossCursor;
}

void BrushTool::paintOver(PhotoCanvas&, QPainter& painter)
{
    // Move records the hover point in every mode, so the mode has to be tested here as well.
    if (m_tool.mode != PaintMode::eraser || !m_hover)
        return;
    painter.setBrush(QColor(255, 255, 255, 40));
    // The wider halo goes down first and the thinner ink on top, which leaves a rim of halo on
    // both sides of the line.
    painter.setPen(QPen(look::overlayHalo(), 3));
    painter.drawEllipse(*m_hover, kEraserViewRadius, kEraserViewRadius);
    painter.setPen(QPen(look::overlayInk(), 1.5));
    painter.drawEllipse(*m_hover, kEraserViewRadius, kEraserViewRadius);
}

void BrushTool::cancel(PhotoCanvas&)
{
    // Neither the stroke nor the erase handler is called, so the abandoned points go nowhere.
    m_drawing = false;
    m_points.clear();
    m_track.clear();
    if (m_handlers.changed)
        m_handlers.changed();
}

} // namespace image_editor
