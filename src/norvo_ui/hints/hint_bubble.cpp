/*
 * Paints one hint as text in a rounded box and signals when it is pressed. The setters only store
 * state and ask for a repaint; paintEvent reads the look, font and chosen flag afresh.
 */
#include "norvo_ui/hints/hint_bubble.h"

#include <QMouseEvent>
#include <QPainter>

#include "norvo_ui/hints/hint_text.h"
#include "norvo_ui/hints/hints_look.h"

namespace norvo {

HintBubble::HintBubble(const QString& message, const QFont& font, QWidget* parent)
    : QWidget(parent), m_message(message), m_font(font)
{
    setAccessibleName(message);
    setAttribute(Qt::WA_TranslucentBackground);
}

void HintBubble::setTextFont(const QFont& font)
{
    m_font = font;
    update();
}

void HintBubble::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    update();
}

void HintBubble::paintEvent(QPaintEvent* /*event*/)
{
    const HintsLook look = HintsLook::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the border's width, chosen or not, so the box keeps its size when the border
    // appears.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setBrush(look.bubble);
    painter.setPen(m_chosen ? QPen(look.border, 1.5) : QPen(Qt::NoPen));
    painter.drawRoundedRect(box, HintsLook::kRadius, HintsLook::kRadius);

    const QRectF textArea = QRectF(rect()).adjusted(HintText::kPadX, HintText::kPadY,
                                                    -HintText::kPadX, -HintText::kPadY);
    painter.setPen(look.bubbleText);
    // The text is laid out again for the present width at each paint, so a resize or new font
    // needs no cached layout to be reset.
    HintText(m_message, m_font, textArea.width()).paint(painter, textArea);
}

void HintBubble::mousePressEvent(QMouseEvent* event)
{
    // A tap on a bubble only brings it forward; the overlay stays open.
    event->accept();
    Q_EMIT pressed();
}

} // namespace norvo
