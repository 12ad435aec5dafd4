#pragma once

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>
#include <QRectF>

namespace norvo {

/** @brief The brand gradient (lavender, orchid, peach) and the accent taken from it. */
class NorvoColors
{
public:
    static constexpr QRgb kLavender = 0xFF9585F2;
    static constexpr QRgb kOrchid = 0xFFD67FE6;
    static constexpr QRgb kPeach = 0xFFEDBB86;

    /** The kit's accent for small marks: focus of the search field, badges, fold arrows, chips. */
    static QColor accent() { return QColor::fromRgba(kOrchid); }

    /** The three stops at 0.0, 0.55 and 1.0, each taking `opacity` (clamped to 0..1) as its alpha.
     */
    static QGradientStops softStops(qreal opacity);

    /**
     * The brand gradient from the top-left to the bottom-right corner of whatever
     * shape it fills (object-bounding coordinates), so one value serves any size.
     */
    static QLinearGradient soft(qreal opacity);

    /** The brand gradient laid over `rect` in logical coordinates. */
    static QLinearGradient softOver(const QRectF& rect, qreal opacity);

    /** The gradient neon icons are painted through: the brand gradient at full opacity. */
    static QLinearGradient neon();
    static QLinearGradient neonOver(const QRectF& rect);
};

} // namespace norvo
