#include "norvo_ui/dialogs/icon_circle_slot.h"

#include "norvo_ui/controls/norvo_icon_circle.h"

namespace norvo {

QWidget* makeIconCircle(const QString& icon, const QColor& colour, int size, QWidget* parent)
{
    auto* circle = new NorvoIconCircle(icon, colour, size, parent);
    // Here the circle only illustrates: the press belongs to the row or tile
    // around it, and Tab should not stop on it.
    circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    circle->setFocusPolicy(Qt::NoFocus);
    return circle;
}

} // namespace norvo
