/*
 * Keeps the editor's colours in one place: bars and controls take theirs from the theme passed in,
 * while the stage and the marks over the picture are fixed.
 */
#include "image_editor/ui/editor_look.h"

#include <QAbstractButton>

#include "norvo_ui/theme/app_theme.h"

namespace image_editor::look {

QColor canvasColour()
{
    return QColor(0x12, 0x13, 0x18);
}

QColor barColour(const norvo::Theme& theme)
{
    return theme.scheme.surfaceContainerLow;
}

QColor selectedFill(const norvo::Theme& theme)
{
    return theme.scheme.secondaryContainer;
}

QColor selectedInk(const norvo::Theme& theme)
{
    return theme.scheme.onSecondaryContainer;
}

QColor ink(const norvo::Theme& theme)
{
    return theme.scheme.onSurfaceVariant;
}

QColor overlayInk()
{
    return QColor(255, 255, 255, 235);
}

QColor overlayHalo()
{
    return QColor(0, 0, 0, 110);
}

void setUpChoice(QAbstractButton& button, const QString& label)
{
    button.setText(label);
    button.setAccessibleName(label);
    button.setCheckable(true);
    // Qt makes auto-exclusive buttons exclude each other among those with the same parent, so the
    // choices of one row must share a parent widget.
    button.setAutoExclusive(true);
    button.setCursor(Qt::PointingHandCursor);
    button.setFocusPolicy(Qt::TabFocus);
    button.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace image_editor::look
