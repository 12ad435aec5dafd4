/*
 * Colours label text through a style rule; a null widget is ignored.
 */
#include "norvo_ui/dialogs/text_ink.h"

#include <QWidget>

namespace norvo {

void setTextInk(QWidget* widget, const QColor& colour)
{
    if (!widget)
        return;
    const QColor c = colour.toRgb();
    // Replaces whatever style sheet was set on the widget before.
    widget->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1, %2, %3, %4); }")
                              .arg(c.red())
                              .arg(c.green())
                              .arg(c.blue())
                              .arg(c.alpha()));
}

} // namespace norvo
