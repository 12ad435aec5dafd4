/*
 * Paints ready-made lines of text, one below the other, on a rounded background. The lines, font
 * and line height come in through the constructor and stay fixed; the widget does not size itself,
 * so its owner must give it a geometry that fits them.
 */
#include "norvo_ui/hints/hints_leftover_box.h"

#include <QFontMetricsF>
#include <QPainter>

#include "norvo_ui/hints/hints_look.h"

namespace norvo {

namespace {
constexpr qreal kPadX = 12;
// Above and below together this makes the 16 that HintsLayout::layout adds to the height of the
// lines.
constexpr qreal kPadY = 8;
} // namespace

HintsLeftoverBox::HintsLeftoverBox(const QStringList& lines, const QFont& font, qreal lineHeight,
                                   QWidget* parent)
    : QWidget(parent), m_lines(lines), m_font(font), m_lineHeight(lineHeight)
{
    // A tap on the box closes the overlay like a tap anywhere else.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lets what lies behind show at the corners the rounded rectangle leaves unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
    // The lines are painted rather than held in labels, so assistive tools get them through this
    // name.
    setAccessibleName(lines.join(QLatin1Char('\n')));
}

void HintsLeftoverBox::paintEvent(QPaintEvent* /*event*/)
{
    const HintsLook look = HintsLook::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.bubble);
    painter.drawRoundedRect(rect(), HintsLook::kRadius, HintsLook::kRadius);

    painter.setFont(m_font);
    painter.setPen(look.bubbleText);
    const QFontMetricsF metrics(m_font);
    const qreal textWidth = width() - 2 * kPadX;
    qreal y = kPadY;
    for (const QString& line : m_lines) {
        painter.drawText(QRectF(kPadX, y, textWidth, m_lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(line, Qt::ElideRight, textWidth));
        y += m_lineHeight;
    }
}

} // namespace norvo
