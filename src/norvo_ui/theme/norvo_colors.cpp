/*
 * Builds the three-stop brand gradient in two coordinate systems, with both forms sharing one list
 * of stops.
 */
#include "norvo_ui/theme/norvo_colors.h"

#include <algorithm>

namespace norvo {

QGradientStops NorvoColors::softStops(qreal opacity)
{
    // The constant's own alpha is overwritten, so an opacity of 0.5 gives half-transparent stops
    // and 1.7 counts as 1.0.
    const auto stop = [&](qreal at, QRgb rgb) {
        QColor colour = QColor::fromRgba(rgb);
        colour.setAlphaF(static_cast<float>(std::clamp<qreal>(opacity, 0.0, 1.0)));
        return QGradientStop(at, colour);
    };
    return {stop(0.0, kLavender), stop(0.55, kOrchid), stop(1.0, kPeach)};
}

QLinearGradient NorvoColors::soft(qreal opacity)
{
    QLinearGradient gradient(0.0, 0.0, 1.0, 1.0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setStops(softStops(opacity));
    return gradient;
}

QLinearGradient NorvoColors::softOver(const QRectF& rect, qreal opacity)
{
    // The corners are fixed in painter coordinates, so several shapes painted with it show parts
    // of one continuous gradient.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setStops(softStops(opacity));
    return gradient;
}

QLinearGradient NorvoColors::neon()
{
    return soft(1.0);
}

QLinearGradient NorvoColors::neonOver(const QRectF& rect)
{
    return softOver(rect, 1.0);
}

} // namespace norvo
