#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace norvo {

/**
 * A symbol of the icon font, drawn once for each name, colour, size and
 * ratio and then taken from the application's pixmap cache: the grid paints
 * the same few symbols on every tile of every frame.
 */
QPixmap cachedIcon(const QString& name, const QColor& colour, int size, qreal ratio);

} // namespace norvo
