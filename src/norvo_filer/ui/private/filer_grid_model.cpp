/*
 * Serves the library items to the grid as a flat list and tells views about changes as narrowly as
 * it can. A new list is compared by id with the present one and becomes a data change, row
 * removals or, failing both, a full reset, which drops the view's persistent indexes. Thumbnails
 * stay with the provider and are looked up on request; an id to row map turns a finished thumbnail
 * into the row to repaint.
 */
#include "norvo_filer/ui/private/filer_grid_model.h"

#include <QPixmap>

#include "norvo_filer/ui/filer_grid_page.h"
#include "norvo_filer/ui/private/filer_grid_thumbnail_provider.h"

namespace norvo {

FilerGridModel::FilerGridModel(const FilerGridThumbnailProvider& thumbnails, QObject* parent)
    : QAbstractListModel(parent), m_thumbnails(thumbnails)
{
}

// Emits no signal, so the marks change when the view next paints. The selection is kept by id and
// stays right when rows shift.
void FilerGridModel::setSelection(bool selecting, QSet<QString> selected)
{
    m_selecting = selecting;
    m_selected = std::move(selected);
}

void FilerGridModel::setItems(QList<LibraryItem> items)
{
    // Same ids in the same order leave m_rows valid, so only the items' other fields are
    // refreshed.
    if (sameIds(items)) {
        m_items = std::move(items);
        if (!m_items.isEmpty())
            Q_EMIT dataChanged(index(0), index(m_items.size() - 1));
        return;
    }
    if (onlyRemovesFrom(items)) {
        // Goes from the end so that m_keep still matches the rows not yet visited, and removes
        // neighbouring rows in one step. With A B C D E becoming A D, row 4 goes first, then rows
        // 1 to 2.
        for (int end = m_items.size() - 1; end >= 0;) {
            if (m_keep[end]) {
                --end;
                continue;
            }
            int first = end;
            while (first > 0 && !m_keep[first - 1])
                --first;
            beginRemoveRows({}, first, end);
            m_items.remove(first, end - first + 1);
            endRemoveRows();
            end = first - 1;
        }
        m_items = std::move(items);
        reindex();
        if (!m_items.isEmpty())
            Q_EMIT dataChanged(index(0), index(m_items.size() - 1));
        return;
    }
    beginResetModel();
    m_items = std::move(items);
    reindex();
    endResetModel();
}

void FilerGridModel::thumbnailReady(const QString& id)
{
    // A thumbnail may arrive after its item has left the list; the -1 then drops it.
    const int row = m_rows.value(id, -1);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row),
                           {FilerGridPage::ThumbnailRole, FilerGridPage::BrokenRole});
}

int FilerGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant FilerGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const LibraryItem& item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return item.name();
    case FilerGridPage::IdRole:
        return item.id;
    case FilerGridPage::VideoRole:
        return item.kind == CameraKind::video;
    case FilerGridPage::ThumbnailRole:
        if (const QPixmap* pixmap = m_thumbnails.pixmap(item.id))
            return *pixmap;
        // The invalid value makes the delegate paint its plain fill.
        return {};
    case FilerGridPage::BrokenRole:
        return m_thumbnails.isBroken(item.id);
    case FilerGridPage::SelectingRole:
        return m_selecting;
    case FilerGridPage::SelectedRole:
        return m_selected.contains(item.id);
    default:
        return {};
    }
}

bool FilerGridModel::sameIds(const QList<LibraryItem>& next) const
{
    if (next.size() != m_items.size())
        return false;
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (next[i].id != m_items[i].id)
            return false;
    }
    return true;
}

// Whether `next` is the present list with some items taken out, in the same
// order; marks in m_keep the rows that stay.
bool FilerGridModel::onlyRemovesFrom(const QList<LibraryItem>& next)
{
    if (next.size() >= m_items.size())
        return false;
    m_keep.assign(m_items.size(), false);
    qsizetype at = 0;
    // For A B C and a next list of C A, C matches at the last row and A is never found, so the
    // answer is false and setItems resets.
    for (qsizetype i = 0; i < m_items.size() && at < next.size(); ++i) {
        if (m_items[i].id == next[at].id) {
            m_keep[i] = true;
            ++at;
        }
    }
    return at == next.size();
}

void FilerGridModel::reindex()
{
    m_rows.clear();
    m_rows.reserve(m_items.size());
    for (int row = 0; row < m_items.size(); ++row)
        m_rows.insert(m_items[row].id, row);
}

} // namespace norvo
