/*
 * Computes scale and offset for showing a picture in a view. Each operation returns a new value
 * and ends in clamped(), so a result never carries an unclamped offset. Zooming relies on a
 * nonzero current scale.
 */
#include "image_editor/ui/view_transform.h"

#include <algorithm>

namespace image_editor {

namespace {

// A 1000 long picture in a 400 view may have offsets from -600 to 0; a 300 long one is always put
// at 50.
double clampAxis(double offset, double pictureLength, double viewLength)
{
    if (pictureLength <= viewLength)
        return (viewLength - pictureLength) / 2;
    return std::clamp(offset, viewLength - pictureLength, 0.0);
}

} // namespace

double ViewTransform::fitScale(const QSizeF& picture, const QSizeF& view)
{
    if (picture.isEmpty() || view.isEmpty())
        return 1.0;
    // A view narrower than both margins would otherwise give a zero or negative scale.
    const double width = std::max(1.0, view.width() - 2 * kFitMargin);
    const double height = std::max(1.0, view.height() - 2 * kFitMargin);
    return std::min(width / picture.width(), height / picture.height());
}

ViewTransform ViewTransform::fitted(const QSizeF& picture, const QSizeF& view)
{
    ViewTransform t;
    t.scale = fitScale(picture, view);
    return t.clamped(picture, view);
}

ViewTransform ViewTransform::actualSize(const QSizeF& picture, const QSizeF& view) const
{
    const QPointF centre(view.width() / 2, view.height() / 2);
    return zoomedAt(centre, 1.0 / scale, picture, view);
}

ViewTransform ViewTransform::zoomedAt(const QPointF& anchor, double factor, const QSizeF& picture,
                                      const QSizeF& view) const
{
    const double lowest = fitScale(picture, view) * kMinFitFraction;
    // For a tiny picture the lower limit can exceed kMaxScale; the min keeps the clamp's bounds in
    // order.
    const double next = std::clamp(scale * factor, std::min(lowest, kMaxScale), kMaxScale);
    ViewTransform t;
    t.scale = next;
    // Anchor 100, offset 0 and a doubled scale give offset -100, so the same picture point stays
    // at 100 unless clamping moves it.
    t.offset = anchor - (anchor - offset) * (next / scale);
    return t.clamped(picture, view);
}

ViewTransform ViewTransform::panned(const QPointF& delta, const QSizeF& picture,
                                    const QSizeF& view) const
{
    ViewTransform t = *this;
    t.offset += delta;
    return t.clamped(picture, view);
}

ViewTransform ViewTransform::clamped(const QSizeF& picture, const QSizeF& view) const
{
    ViewTransform t = *this;
    t.offset.setX(clampAxis(offset.x(), picture.width() * scale, view.width()));
    t.offset.setY(clampAxis(offset.y(), picture.height() * scale, view.height()));
    return t;
}

} // namespace image_editor
