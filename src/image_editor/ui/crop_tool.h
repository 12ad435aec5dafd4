#pragma once

#include <functional>
#include <optional>

#include <QRectF>

#include "image_editor/ui/canvas_tool.h"
#include "image_editor/ui/crop_box.h"

namespace image_editor {

/**
 * @brief The crop box on the stage: grips at the corners and edges, the box
 * moved by its inside, the picture outside it dimmed. The box is in display
 * pixels (the whole turned picture); `committed` hears of each finished drag.
 */
class CropTool : public CanvasTool
{
public:
    // How far from a grip, in view pixels, a press still takes it.
    static constexpr double kReach = 16.0;

    explicit CropTool(std::function<void(const QRectF& box)> committed);

    void setBounds(const QRectF& bounds) { m_bounds = bounds; }
    void setBox(const QRectF& box) { m_box = box; }
    const QRectF& box() const { return m_box; }
    void setRatio(std::optional<double> ratio) { m_ratio = ratio; }
    bool isDragging() const { return m_grip != CropGrip::none; }

    bool press(PhotoCanvas& canvas, const QPointF& at, Qt::KeyboardModifiers modifiers) override;
    void move(PhotoCanvas& canvas, const QPointF& at) override;
    void release(PhotoCanvas& canvas, const QPointF& at) override;
    Qt::CursorShape hover(PhotoCanvas& canvas, const QPointF& at) override;
    void paintOver(PhotoCanvas& canvas, QPainter& painter) override;
    void cancel(PhotoCanvas& canvas) override;

private:
    QRectF viewBox(const PhotoCanvas& canvas) const;

    std::function<void(const QRectF&)> m_committed;
    QRectF m_bounds;
    QRectF m_box;
    std::optional<double> m_ratio;
    CropGrip m_grip = CropGrip::none;
    QRectF m_startBox;
    QPointF m_startAt;
};

} // namespace image_editor
