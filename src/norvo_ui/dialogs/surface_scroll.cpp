/*
 * Sets the Qt properties that make a scroll area frameless and see-through.
 */
#include "norvo_ui/dialogs/surface_scroll.h"

#include <QScrollArea>

namespace norvo {

void setUpSurfaceScroll(QScrollArea* scroll)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The second selector reaches the scrolled widget, which is a child of the viewport.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
}

} // namespace norvo
