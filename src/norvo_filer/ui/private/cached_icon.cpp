/*
 * Looks a symbol up in Qt's shared pixmap cache and draws it on a miss, returning the drawn pixmap
 * whether or not the cache keeps it.
 */
#include "norvo_filer/ui/private/cached_icon.h"

#include <QPixmapCache>

#include "norvo_ui/theme/icon_font.h"

namespace norvo {

QPixmap cachedIcon(const QString& name, const QColor& colour, int size, qreal ratio)
{
    // rgba() includes the alpha, so a faded symbol gets an entry of its own.
    const QString key = QStringLiteral("norvoGridIcon:%1:%2:%3:%4")
                            .arg(name)
                            .arg(colour.rgba())
                            .arg(size)
                            .arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = IconFont::pixmap(name, colour, size, ratio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

} // namespace norvo
