#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "norvo_media/services/media_library.h"

namespace norvo {

class FilerGridThumbnailProvider;

/**
 * @brief The grid page's list as rows, with what each tile shows: its
 * thumbnail from the provider's cache, and the selection marks. Answers the
 * roles of FilerGridPage::Role.
 */
class FilerGridModel : public QAbstractListModel
{
public:
    FilerGridModel(const FilerGridThumbnailProvider& thumbnails, QObject* parent = nullptr);

    const QList<LibraryItem>& items() const { return m_items; }

    // The marks the tiles show. Told before setItems, which tells the view
    // that every tile changed.
    void setSelection(bool selecting, QSet<QString> selected);
    // Takes the new list; removals alone are told as removals, so the view
    // keeps its place when an action takes tiles away.
    void setItems(QList<LibraryItem> items);
    // The provider has the item's thumbnail now (or knows it has none).
    void thumbnailReady(const QString& id);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    bool sameIds(const QList<LibraryItem>& next) const;
    bool onlyRemovesFrom(const QList<LibraryItem>& next);
    void reindex();

    const FilerGridThumbnailProvider& m_thumbnails;
    QList<LibraryItem> m_items;
    // Row by id, so that a thumbnail's arrival repaints its tile alone.
    QHash<QString, int> m_rows;
    std::vector<bool> m_keep;
    bool m_selecting = false;
    QSet<QString> m_selected;
};

} // namespace norvo
