#pragma once

#include <optional>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace norvo {

/** @brief What a drag on the crop page holds: the whole box or one of its corners. */
enum class CropGrip { move, topLeft, topRight, bottomLeft, bottomRight };

/** @brief The crop box's rules: grips, sizes and how a drag changes the box (fractions of the picture). */
struct CropBox
{
    // A box never gets smaller than a tenth of the picture on either axis.
    static constexpr double kMinSize = 0.1;
    // Pixels around a corner that still take hold of it.
    static constexpr double kGripReach = 36;
    // Pixels outside the box's edges where a drag still moves the whole box.
    static constexpr double kMoveSlack = 8;

    static QRectF fresh() { return QRectF(QPointF(0.1, 0.1), QPointF(0.9, 0.9)); }

    // The grip a drag starting at `position` (pixels) takes, over a picture
    // of `size` pixels; none when it starts away from the box. Corners win
    // over the box, in the order top-left, top-right, bottom-left, bottom-right.
    static std::optional<CropGrip> gripAt(const QRectF& box, QPointF position, QSizeF size);

    // The box after the grip moved by `delta` pixels.
    static QRectF dragged(const QRectF& box, CropGrip grip, QPointF delta, QSizeF size);
};

} // namespace norvo
