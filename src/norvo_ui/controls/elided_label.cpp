#include "norvo_ui/controls/elided_label.h"

#include <QPainter>

namespace norvo {

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::setInk(const QColor& ink)
{
    m_ink = ink;
    update();
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(m_ink.value_or(palette().color(QPalette::WindowText)));
    painter.setFont(font());
    const QRect area = contentsRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

} // namespace norvo
