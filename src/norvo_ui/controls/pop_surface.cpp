/*
 * Paints a pill-shaped surface whose colours come from the colour scheme and whose look slides
 * between disabled and enabled. paint() takes its brush from fill(), which blends both gradient
 * ends with one shared grey, so at an enabledness of 0 the surface is one flat colour.
 */
#include "norvo_ui/controls/pop_surface.h"

#include <QPainter>

#include "norvo_ui/theme/color_scheme.h"
#include "norvo_ui/theme/norvo_tint.h"

namespace norvo {

std::pair<QColor, QColor> PopSurface::colours(const ColorScheme& scheme)
{
    return {scheme.primary, scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary};
}

QColor PopSurface::disabledColour(const ColorScheme& scheme)
{
    QColor colour = scheme.onSurface;
    colour.setAlphaF(0.12f);
    return colour;
}

QLinearGradient PopSurface::fill(const ColorScheme& scheme, const QRectF& pill, qreal enabledness)
{
    const auto [from, to] = colours(scheme);
    const QColor off = disabledColour(scheme);
    QLinearGradient gradient(pill.topLeft(), pill.topRight());
    gradient.setColorAt(0.0, NorvoTint::lerp(off, from, enabledness));
    gradient.setColorAt(1.0, NorvoTint::lerp(off, to, enabledness));
    return gradient;
}

void PopSurface::paint(QPainter& painter, const QRectF& pill, const ColorScheme& scheme, qreal enabledness)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(scheme, pill, enabledness));
    // Half the height as radius makes each end a half circle: a pill 40 high gets 20.
    const qreal r = pill.height() / 2;
    painter.drawRoundedRect(pill, r, r);
    painter.restore();
}

} // namespace norvo
