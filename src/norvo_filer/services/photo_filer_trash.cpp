/*
 * Offers the filer's deleted photos to the Trash as rows and passes the Trash's erase and restore
 * requests back to the filer. Each row carries its LibraryItem in a QVariant, so a later request
 * takes the item from the row itself. The filer's changed signal is forwarded as the source's own.
 */
#include "norvo_filer/services/photo_filer_trash.h"

#include "norvo_filer/services/photo_filer.h"
#include "norvo_media/services/media_library.h"

Q_DECLARE_METATYPE(norvo::LibraryItem)

namespace norvo {

namespace {
// Leaves out rows of another source and rows whose variant holds no LibraryItem, so a mixed list
// shrinks to what this source can act on.
QList<LibraryItem> itemsOf(const QList<TrashRow>& rows, const TrashSource* source)
{
    QList<LibraryItem> items;
    for (const TrashRow& row : rows) {
        if (row.source == source && row.item.canConvert<LibraryItem>())
            items.append(row.item.value<LibraryItem>());
    }
    return items;
}
} // namespace

PhotoFilerTrash::PhotoFilerTrash(PhotoFiler& filer, QObject* parent) : TrashSource(parent), m_filer(filer)
{
    connect(&m_filer, &PhotoFiler::changed, this, &TrashSource::changed);
}

QCoro::Task<QList<TrashRow>> PhotoFilerTrash::rows()
{
    QList<TrashRow> result;
    // Items the library put into the app's Trash are listed there, by the bin.
    const auto inBin = MediaLibrary::instance().trashAlbum();
    for (const LibraryItem& item : m_filer.inDeleted()) {
        if (inBin && item.folder == *inBin)
            continue;
        const auto deleted = m_filer.deleted().constFind(item.id);
        // Both `at` and `goesAt` come from the deletion time, so an item without one gets no row.
        if (deleted == m_filer.deleted().constEnd())
            continue;
        TrashRow row;
        row.id = QStringLiteral("photo:") + item.id;
        row.name = item.name();
        row.at = *deleted;
        row.goesAt = deleted->addSecs(NorvoTrash::kKeepSeconds);
        row.source = this;
        row.item = QVariant::fromValue(item);
        row.place = item.place;
        row.folder = false;
        row.size = item.size;
        result.append(row);
    }
    co_return result;
}

QCoro::Task<TrashOutcome> PhotoFilerTrash::eraseRows(QList<TrashRow> rows)
{
    const QList<LibraryItem> items = itemsOf(rows, this);
    // An empty list never reaches the filer and counts as 0 erased.
    const int erased = items.isEmpty() ? 0 : co_await m_filer.eraseAll(items);
    co_return TrashOutcome{erased, {}};
}

QCoro::Task<TrashOutcome> PhotoFilerTrash::restoreRows(QList<TrashRow> rows)
{
    const QList<LibraryItem> items = itemsOf(rows, this);
    m_filer.restoreAll(items);
    co_return TrashOutcome{int(items.size()), {}};
}

} // namespace norvo
