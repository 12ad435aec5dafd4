#pragma once

#include <QColor>
#include <QFont>

class QPainter;
class QRectF;

namespace norvo {

/**
 * @brief The colours and fonts of the hints overlay, read from the active
 * theme each time so that a light/dark switch repaints it correctly.
 */
struct HintsLook
{
    QColor bubble;                               // the tooltip's fill
    QColor bubbleText;                           // the tooltip's text
    QColor dim = QColor(0, 0, 0, 89);            // 35 % black
    QColor outline = QColor(255, 255, 255, 230); // 90 % white
    QColor border = Qt::white;

    static constexpr qreal kRadius = 12;
    static constexpr qreal kBaseBubblePx = 16;
    static constexpr qreal kBaseListPx = 14;

    static HintsLook current();

    /** The tooltip's style in bold at `pixelSize`. */
    static QFont bubbleFont(qreal pixelSize);
    /** Body text in semi-bold at `pixelSize`, for the leftover box and the close pill. */
    static QFont listFont(qreal pixelSize);

    /** A soft shadow (black at 25 %, about 6 of blur) under a rounded box. */
    static void paintShadow(QPainter& painter, const QRectF& rect, qreal radius);
};

} // namespace norvo
