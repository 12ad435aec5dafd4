#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QPointF>

#include "image_editor/core/edit_state.h"
#include "image_editor/ui/canvas_tool.h"

namespace image_editor {

/**
 * @brief The paint editor's pointer: collects one stroke's points in source
 * pixels and turns them into a stroke (freehand through the tool's path
 * builder when it has one, lines, arrows, boxes, ellipses), or collects the
 * eraser's track. Move and zoom takes no press, so the stage pans.
 */
class BrushTool : public CanvasTool
{
public:
    // Called with the finished stroke, or the eraser's track and radius (source pixels).
    struct Handlers
    {
        std::function<void(Stroke)> stroke;
        std::function<void(QList<QPointF> track, double radius)> erase;
        // The live stroke or track changed: show it.
        std::function<void()> changed;
    };

    // The eraser's disc, in view pixels across, whatever the zoom.
    static constexpr double kEraserViewRadius = 14.0;

    explicit BrushTool(Handlers handlers);

    void setTool(const PaintTool& tool) { m_tool = tool; }
    const PaintTool& paintTool() const { return m_tool; }
    // The colour and the width in view pixels the next stroke takes.
    void setColour(const QColor& colour) { m_colour = colour; }
    void setViewWidth(double width) { m_viewWidth = width; }

    /** The stroke being drawn, as it would be kept now; none when nothing is drawn. */
    std::optional<Stroke> liveStroke() const;
    /** The eraser's track so far and its radius in source pixels; empty when not erasing. */
    const QList<QPointF>& eraserTrack() const { return m_track; }
    double eraserRadius() const { return m_radius; }

    /** How one tool turns points (source pixels, a none where the pen lifted) into a stroke. */
    static Stroke build(const PaintTool& tool, const QList<std::optional<QPointF>>& points,
                        PaintStyle style);

    bool press(PhotoCanvas& canvas, const QPointF& at, Qt::KeyboardModifiers modifiers) override;
    void move(PhotoCanvas& canvas, const QPointF& at) override;
    void release(PhotoCanvas& canvas, const QPointF& at) override;
    Qt::CursorShape hover(PhotoCanvas& canvas, const QPointF& at) override;
    void paintOver(PhotoCanvas& canvas, QPainter& painter) override;
    void cancel(PhotoCanvas& canvas) override;

private:
    Handlers m_handlers;
    PaintTool m_tool;
    QColor m_colour = Qt::red;
    double m_viewWidth = 6;

    bool m_drawing = false;
    PaintStyle m_style;
    QList<std::optional<QPointF>> m_points;
    QList<QPointF> m_track;
    double m_radius = 0;
    std::optional<QPointF> m_hover;
};

} // namespace image_editor
