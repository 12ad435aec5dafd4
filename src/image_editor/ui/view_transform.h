#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace image_editor {

/**
 * @brief Where a picture lies in a view: a scale and the view position of the
 * picture's top-left corner. Pure values; the canvas keeps one and replaces it.
 */
struct ViewTransform
{
    // Zooming stops at a tenth of the fitted size and at 16 screen pixels per picture pixel.
    static constexpr double kMinFitFraction = 0.1;
    static constexpr double kMaxScale = 16.0;
    // The fitted picture keeps this much of the view free around it.
    static constexpr double kFitMargin = 16.0;

    double scale = 1.0;
    QPointF offset;

    QPointF toView(const QPointF& picture) const { return offset + picture * scale; }
    QPointF toPicture(const QPointF& view) const { return (view - offset) / scale; }
    QRectF pictureRect(const QSizeF& picture) const
    {
        return {offset, QSizeF(picture.width() * scale, picture.height() * scale)};
    }
    QTransform matrix() const
    {
        return QTransform::fromTranslate(offset.x(), offset.y()).scale(scale, scale);
    }

    /** The scale at which the whole picture fits the view inside the margin. */
    static double fitScale(const QSizeF& picture, const QSizeF& view);
    /** The picture fitted and centred. */
    static ViewTransform fitted(const QSizeF& picture, const QSizeF& view);
    /** The picture at one view pixel per picture pixel, centred on what was at the view's centre.
     */
    ViewTransform actualSize(const QSizeF& picture, const QSizeF& view) const;
    /**
     * Zoomed by `factor` about `anchor` (a view point that keeps showing the
     * same picture point), the scale kept between the limits.
     */
    ViewTransform zoomedAt(const QPointF& anchor, double factor, const QSizeF& picture,
                           const QSizeF& view) const;
    /** Moved by `delta` view pixels, then clamped. */
    ViewTransform panned(const QPointF& delta, const QSizeF& picture, const QSizeF& view) const;
    /**
     * Kept where the picture can be seen: along an axis where the picture is
     * smaller than the view it is centred; where it is larger, no empty band
     * opens between its edge and the view's edge.
     */
    ViewTransform clamped(const QSizeF& picture, const QSizeF& view) const;

    friend bool operator==(const ViewTransform&, const ViewTransform&) = default;
};

} // namespace image_editor
