/*
 * Paints in two steps, first the subclass's content clipped to the rounded shape, then the surface
 * colour over the corners left outside it.
 */
#include "norvo_filer/ui/private/corner_caps.h"

#include <QPainter>

#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

CornerCaps::CornerCaps(qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CornerCaps::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QPainterPath shape;
    shape.addRoundedRect(area, m_radius, m_radius);
    painter.save();
    // Undone by restore() below; otherwise the clip would keep the corner fill, which lies outside
    // the shape, from showing.
    painter.setClipPath(shape);
    paintInside(painter, area);
    painter.restore();

    QPainterPath outside;
    outside.addRect(area);
    painter.fillPath(outside.subtracted(shape), ThemeController::current().scheme.surface);
}

void CornerCaps::paintInside(QPainter&, const QRectF&) {}

} // namespace norvo
