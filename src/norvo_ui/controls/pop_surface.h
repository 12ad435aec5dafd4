#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

class QPainter;

namespace norvo {

struct ColorScheme;

/** @brief The raised pill under a PopButton: a primary-to-tertiary gradient when enabled, a faint grey when not. */
class PopSurface
{
public:
    /** The gradient's two ends: primary, then tertiary (secondary when the scheme has no tertiary). */
    static std::pair<QColor, QColor> colours(const ColorScheme& scheme);

    /** on-surface at 12 %: the surface of a disabled button. */
    static QColor disabledColour(const ColorScheme& scheme);

    /**
     * The horizontal gradient over `pill`; `enabledness` 1 is the enabled look,
     * 0 the disabled one, values between blend them (for the colour transition).
     */
    static QLinearGradient fill(const ColorScheme& scheme, const QRectF& pill, qreal enabledness);

    /** Paints the pill (fully rounded ends). */
    static void paint(QPainter& painter, const QRectF& pill, const ColorScheme& scheme, qreal enabledness);
};

} // namespace norvo
