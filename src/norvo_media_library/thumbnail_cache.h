#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include "norvo_media/services/media_library.h"

namespace norvo {

/** @brief Thumbnails of library items by item and size: the most recently used kept, one making per key at a time. */
class ThumbnailCache
{
public:
    using Bytes = std::optional<QByteArray>;
    using Maker = std::function<QCoro::Task<Bytes>(LibraryItem item, int size)>;

    // Enough for a screenful of grid tiles at two sizes plus the cards and
    // the viewer, so that scrolling back never makes a thumbnail again.
    static constexpr int kCapacity = 400;

    explicit ThumbnailCache(Maker maker, int capacity = kCapacity);
    ~ThumbnailCache();
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // The item's thumbnail at that size: from the cache, from the making
    // already under way for the same key, or newly made. A none result is
    // not kept, so the next request tries again.
    QCoro::Task<Bytes> get(LibraryItem item, int size);

    static QString keyOf(const QString& id, int size);

    // Keys of the ready thumbnails, least recently used first.
    QStringList keys() const;

private:
    struct State
    {
        int capacity = kCapacity;
        // Front is the least recently used; the index points into it so a
        // hit moves its entry to the back without a search.
        std::list<std::pair<QString, QByteArray>> order;
        QHash<QString, std::list<std::pair<QString, QByteArray>>::iterator> index;
        QHash<QString, QFuture<Bytes>> pending;

        void put(const QString& key, const QByteArray& bytes);
    };

    Maker m_maker;
    // Shared with the makings under way, which may finish after the cache is gone.
    std::shared_ptr<State> m_state;
};

} // namespace norvo
