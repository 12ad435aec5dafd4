#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace norvo {

/** @brief Soft shadows and glows under rounded boxes, drawn from a blurred, cached mask. */
class NorvoShadow
{
public:
    /**
     * Paints the shadow of a rounded box `box` (corner `radius`) shifted by `offset`,
     * blurred like a box shadow of blur radius `blur`, in `colour`. The box itself is
     * not cut out: paint the box over it.
     */
    static void paint(QPainter& painter, const QRectF& box, qreal radius, const QColor& colour,
                      qreal blur, const QPointF& offset = {});

    /** How far past the box a shadow of blur radius `blur` still shows. */
    static qreal reach(qreal blur);

    /** The blurred mask: white box on transparent, `reach(blur)` of room on every side. */
    static QImage mask(const QSizeF& box, qreal radius, qreal blur, qreal devicePixelRatio);
};

} // namespace norvo
