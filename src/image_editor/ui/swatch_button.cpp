/*
 * Draws a round choice by hand: a disc of the button's colour in the middle, with a ring around it
 * when it is checked or under the mouse. The constructor sets the look and label, and a new colour
 * asks for a repaint.
 */
#include "image_editor/ui/swatch_button.h"

#include <QPainter>

#include "image_editor/ui/editor_look.h"
#include "norvo_ui/theme/theme_controller.h"

namespace image_editor {

SwatchButton::SwatchButton(const QColor& colour, double dot, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_colour(colour), m_dot(dot)
{
    look::setUpChoice(*this, label);
    setToolTip(label);
}

void SwatchButton::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void SwatchButton::paintEvent(QPaintEvent*)
{
    const norvo::Theme theme = norvo::ThemeController::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (isChecked()) {
        painter.setPen(QPen(theme.scheme.primary, 2.5));
        painter.setBrush(Qt::NoBrush);
        // With kSide at 34 the radius is 34 / 2 - 2 = 15, so the 2.5 wide pen reaches 16.25 and
        // stays within the button's half side of 17.
        painter.drawEllipse(centre, kSide / 2.0 - 2, kSide / 2.0 - 2);
    } else if (underMouse()) {
        painter.setPen(QPen(theme.scheme.outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, kSide / 2.0 - 2, kSide / 2.0 - 2);
    }
    // A thin ring in the bar's ink keeps white on a light bar and black on a dark one visible.
    QColor edge = theme.scheme.onSurface;
    edge.setAlphaF(0.35f);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(m_colour);
    painter.drawEllipse(centre, m_dot / 2, m_dot / 2);
}

} // namespace image_editor
