/*
 * Breaks a message into lines with QTextLayout, keeps the resulting strings with their measured
 * size, and draws them later. The constructor does all the breaking, so textSize and paint work
 * from the same stored lines. bubbleSize goes through a temporary HintText, which keeps its line
 * breaks equal to those of an object built with the same font and text width.
 */
#include "norvo_ui/hints/hint_text.h"

#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace norvo {

HintText::HintText(const QString& message, const QFont& font, qreal width, int maxLines)
    : m_font(font)
{
    const QFontMetricsF metrics(font);
    const bool unbounded = !std::isfinite(width);
    QTextLayout layout(message, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(unbounded ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (!unbounded)
            line.setLineWidth(width);
        // Tested before the line is stored: with three lines allowed it holds once two are kept,
        // so this one is the last.
        if (m_lines.size() == maxLines - 1) {
            // The last line allowed takes all that is left, cut to fit.
            QString rest = message.mid(line.textStart()).simplified();
            if (!unbounded)
                rest = metrics.elidedText(rest, Qt::ElideRight, width);
            m_lines << rest;
            widest = std::max(widest, metrics.horizontalAdvance(rest));
            break;
        }
        m_lines << message.mid(line.textStart(), line.textLength()).trimmed();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // Keeps at least one line, so the height is never zero lines' worth.
    if (m_lines.isEmpty())
        m_lines << QString();
    m_size = QSizeF(widest, m_lines.size() * metrics.height());
}

QSizeF HintText::bubbleSize(const QString& message, const QFont& font, qreal maxWidth)
{
    const qreal textWidth =
        std::isfinite(maxWidth) ? maxWidth - 2 * kPadX : std::numeric_limits<qreal>::infinity();
    const HintText text(message, font, textWidth);
    // Rounded up before the padding is added, so a fraction of a pixel cannot cut the text: 100.3
    // wide becomes 101 + 24 = 125.
    return QSizeF(std::min(maxWidth, std::ceil(text.textSize().width()) + 2 * kPadX),
                  std::ceil(text.textSize().height()) + 2 * kPadY);
}

qreal HintText::listLineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height()) + 12;
}

void HintText::paint(QPainter& painter, const QRectF& rect, Qt::Alignment alignment) const
{
    const QFontMetricsF metrics(m_font);
    painter.setFont(m_font);
    const qreal lineHeight = metrics.height();
    // Centres the block of lines; one taller than `rect` starts above its top and spills out
    // equally at both ends.
    qreal y = rect.top() + (rect.height() - m_lines.size() * lineHeight) / 2;
    for (const QString& line : m_lines) {
        // Cut again here because `rect` may be narrower than the width the lines were broken for.
        const QString shown = metrics.elidedText(line, Qt::ElideRight, rect.width());
        painter.drawText(QRectF(rect.left(), y, rect.width(), lineHeight),
                         (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, shown);
        y += lineHeight;
    }
}

} // namespace norvo
