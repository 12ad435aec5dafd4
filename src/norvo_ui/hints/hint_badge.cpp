/*
 * Draws a small numbered circle in the current hints look, read again at each paint so that a
 * repaint picks up new colours.
 */
#include "norvo_ui/hints/hint_badge.h"

#include <QPainter>

#include "norvo_ui/hints/hints_look.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

HintBadge::HintBadge(int number, QWidget* parent) : QWidget(parent), m_number(number)
{
    // Presses go through to what lies beneath the badge.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString::number(number));
    setFixedSize(kSize, kSize);
}

void HintBadge::paintEvent(QPaintEvent* /*event*/)
{
    const HintsLook look = HintsLook::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.border, 1.5));
    painter.setBrush(look.bubble);
    // Inset by half the 1.5 pen, so the outline's outer edge just meets the 20 by 20 widget and is
    // not clipped.
    painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    // Badges keep one size whatever the text scale: they must fit the corner.
    QFont font = ThemeController::current().text.labelSmall.withWeight(QFont::Bold).font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(look.bubbleText);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

} // namespace norvo
