/*
 * Serves the rows of a folder, or of a search, to a list view. Ticks are kept as a set of paths,
 * not row numbers, so they stay with their files when the order changes. Folder totals belong to
 * the sizing pass, which this model reads but does not listen to: sizesChanged() has to be called
 * before the view redraws them. Changes to ticks, totals or the search folder announce just the
 * roles they touch.
 */
#include "norvo_files/ui/files_model.h"

#include "norvo_files/services/folder_sizing.h"
#include "norvo_files/ui/file_search.h"
#include "norvo_files/ui/files_text.h"

namespace norvo {

FilesModel::FilesModel(const FolderSizing& sizing, QObject* parent)
    : QAbstractListModel(parent), m_sizing(sizing)
{
}

int FilesModel::rowCount(const QModelIndex& parent) const
{
    // A list has no rows below a row, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString FilesModel::dirLine(const QString& folder) const
{
    std::optional<FolderTotals> settled, soFar;
    // While a folder is being sized, its stored total is held back and only the running one is
    // passed on.
    if (!m_sizing.sizing().contains(folder))
        if (const auto it = m_sizing.sizes().constFind(folder); it != m_sizing.sizes().constEnd())
            settled = *it;
    if (const auto it = m_sizing.soFar().constFind(folder); it != m_sizing.soFar().constEnd())
        soFar = *it;
    return FilesText::dirLine(settled, soFar);
}

qint64 FilesModel::folderSortSize(const QString& folder) const
{
    return m_sizing.sortSize(folder);
}

QVariant FilesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const FileRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.entry.name;
    case LineRole: {
        // A file whose status could not be read gets no size here, as its size field would mean
        // nothing.
        QString line = row.entry.isFolder() ? dirLine(row.path())
                       : row.entry.hasStatus ? FilesText::bytes(row.entry.size)
                                             : QString();
        if (m_foundBelow)
            line += QStringLiteral(" · ") + FileSearch::whereFound(row.path(), *m_foundBelow);
        return line;
    }
    case IconRole:
        return (row.entry.isFolder() ? FilesText::folderIcon() : FilesText::iconFor(row.entry.name)).symbol;
    case IconStyleRole:
        return static_cast<int>(
            (row.entry.isFolder() ? FilesText::folderIcon() : FilesText::iconFor(row.entry.name)).style);
    case IconColourRole: {
        const FileIcon icon = row.entry.isFolder() ? FilesText::folderIcon() : FilesText::iconFor(row.entry.name);
        return icon.colour ? QVariant(*icon.colour) : QVariant();
    }
    case FolderRole:
        return row.entry.isFolder();
    case TickedRole:
        return m_ticked.contains(row.path());
    // Gives the same answer as TickedRole, so a change of ticks must announce both roles.
    case Qt::CheckStateRole:
        return m_ticked.contains(row.path()) ? Qt::Checked : Qt::Unchecked;
    case PathRole:
        return row.path();
    default:
        return {};
    }
}

// The reset makes views drop their indexes. The ticks are left alone: a path that is no longer
// among the rows stays ticked until the set is changed.
void FilesModel::setRows(QList<FileRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void FilesModel::rearrange(SortChoice choice)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The rows are moved out while they are sorted. The callback may run meanwhile because it asks
    // the sizing pass and does not touch m_rows.
    m_rows = FilesSort::arranged(std::move(m_rows), choice,
                                 [this](const QString& folder) { return folderSortSize(folder); });
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FilesModel::reorder(QList<FileRow> rows)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_rows = std::move(rows);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FilesModel::setFoundBelow(std::optional<QString> openFolder)
{
    if (m_foundBelow == openFolder)
        return;
    m_foundBelow = std::move(openFolder);
    // Without rows the last index would be row -1, which is invalid, so nothing is announced.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {LineRole});
}

void FilesModel::setTicked(QSet<QString> ticked)
{
    // An equal set ends here, so listeners of tickedChanged() hear only of real changes.
    if (ticked == m_ticked)
        return;
    m_ticked = std::move(ticked);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {TickedRole, Qt::CheckStateRole});
    Q_EMIT tickedChanged();
}

void FilesModel::toggleTick(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QString path = m_rows.at(row).path();
    // remove() tells whether the path was in the set, so one lookup both tests and unticks; only
    // an unticked path goes on to be inserted.
    if (!m_ticked.remove(path))
        m_ticked.insert(path);
    Q_EMIT dataChanged(index(row), index(row), {TickedRole, Qt::CheckStateRole});
    Q_EMIT tickedChanged();
}

// An empty list counts as not all ticked. Ticked paths outside the rows do not affect the answer,
// which is why the sizes of the two are not compared.
bool FilesModel::allTicked() const
{
    if (m_rows.isEmpty())
        return false;
    for (const FileRow& row : m_rows)
        if (!m_ticked.contains(row.path()))
            return false;
    return true;
}

// Only the texts are redrawn. Rows sorted by size keep their places until rearrange() is called.
void FilesModel::sizesChanged()
{
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {LineRole});
}

} // namespace norvo
