/*
 * Draws the label's text itself, on one line cut with "…" at the right edge, and relaxes the width
 * that QLabel would ask of a layout.
 */
#include "norvo_ui/controls/elided_label.h"

#include <QPainter>

namespace norvo {

QSize ElidedLabel::sizeHint() const
{
    const QSize full = QLabel::sizeHint();
    return m_zeroWidthHint ? QSize(0, full.height()) : full;
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Only the width is replaced; the height stays QLabel's, so a squeezed label still keeps its
    // line.
    const int width = m_ellipsisMinimum ? fontMetrics().horizontalAdvance(QStringLiteral("…")) : 0;
    return {width, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::setInk(const QColor& ink)
{
    m_ink = ink;
    update();
}

void ElidedLabel::setEllipsisMinimum(bool keep)
{
    if (m_ellipsisMinimum == keep)
        return;
    m_ellipsisMinimum = keep;
    updateGeometry();
}

void ElidedLabel::setZeroWidthHint(bool zero)
{
    if (m_zeroWidthHint == zero)
        return;
    m_zeroWidthHint = zero;
    updateGeometry();
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(m_ink.value_or(palette().color(QPalette::WindowText)));
    painter.setFont(font());
    const QRect area = contentsRect();
    // The cut is worked out on each paint from the current width, so resizing needs no stored
    // text.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

} // namespace norvo
