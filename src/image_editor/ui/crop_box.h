#pragma once

#include <optional>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace image_editor {

// The shapes the crop box can be held to.
enum class CropAspect { free, original, square, r4x3, r3x4, r16x9, r9x16 };

// Which part of the crop box the pointer holds.
enum class CropGrip {
    none,
    inside,
    topLeft,
    top,
    topRight,
    right,
    bottomRight,
    bottom,
    bottomLeft,
    left
};

/**
 * @brief The crop box's rules as pure functions: every rectangle is in pixels
 * of the turned and flipped picture, whose whole area is `bounds`.
 */
namespace crop_box {

// The box never gets smaller than this on either side, in picture pixels.
constexpr double kMinSide = 16.0;

/** Every choice, in the order the crop editor lists them. */
QList<CropAspect> aspects();
QString label(CropAspect aspect);
/** Width over height for `aspect`; none for free. Original is the whole picture's. */
std::optional<double> ratio(CropAspect aspect, const QSizeF& picture);

/**
 * The grip under `point`: corners win over edges within `reach` of them,
 * edges within `reach` of the line, then the inside; none outside.
 */
CropGrip gripAt(const QRectF& box, const QPointF& point, double reach);

/** The largest box of `ratio` centred on `box`'s centre that fits in `bounds`. */
QRectF fitRatio(const QRectF& box, double ratio, const QRectF& bounds);

/**
 * The box after dragging `grip` by `delta` from `start`. A corner keeps the
 * opposite corner still; an edge keeps the opposite edge still; with a ratio
 * an edge drag grows the other side about its middle. The box stays inside
 * `bounds`, keeps the ratio when there is one, and keeps `kMinSide`.
 */
QRectF dragged(const QRectF& start, CropGrip grip, const QPointF& delta, const QRectF& bounds,
               std::optional<double> ratio);

} // namespace crop_box

} // namespace image_editor
