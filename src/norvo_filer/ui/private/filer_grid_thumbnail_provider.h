#pragma once

#include <QCache>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include "norvo_media/services/media_library.h"

namespace norvo {

/**
 * @brief The grid's thumbnails: asked of the library for the tiles the page
 * wants, the most wanted first, decoded off the UI thread and kept in a
 * bounded cache that the grid's model reads.
 */
class FilerGridThumbnailProvider : public QObject
{
    Q_OBJECT
public:
    // `askedSize`: the pixels asked of the library for every tile.
    explicit FilerGridThumbnailProvider(int askedSize, QObject* parent = nullptr);
    ~FilerGridThumbnailProvider() override;

    // The item's decoded thumbnail, or null while there is none.
    const QPixmap* pixmap(const QString& id) const { return m_cache.object(id); }
    // The library answered without a picture (or with one that does not decode).
    bool isBroken(const QString& id) const { return m_broken.contains(id); }

    // The items to show now, the most wanted first, decoded so that their
    // shorter side covers `side` pixels; anything wanted before and not yet
    // asked for is forgotten.
    void want(const QList<LibraryItem>& items, int side);
    // A list without these ids: their answers need not be remembered.
    void forgetBrokenExcept(const QSet<QString>& ids);

Q_SIGNALS:
    // The item's thumbnail is in the cache, or was found missing.
    void ready(const QString& id);

private:
    void pump();
    QCoro::Task<void> fetch(LibraryItem item, int side);

    int m_askedSize;
    QCache<QString, QPixmap> m_cache;
    QSet<QString> m_broken;
    QSet<QString> m_running;
    QList<LibraryItem> m_wanted;
    // Set by every want() before anything is fetched.
    int m_side = 0;
};

} // namespace norvo
