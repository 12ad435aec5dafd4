#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include "norvo_files/services/file_row.h"
#include "norvo_files/ui/files_sort.h"

namespace norvo {

class FolderSizing;

/** @brief The rows of the open folder for the list view: names, row texts, icons and ticks.
 *
 * Row texts are made in data(), so only rows that are drawn pay for them;
 * folder totals are read from the sizing pass each time they are drawn. */
class FilesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        LineRole = Qt::UserRole + 1, // the text under the name
        IconRole,                    // symbol name
        IconColourRole,              // QColor, or invalid for the text colour
        IconStyleRole,               // IconFont::Style, as an int
        FolderRole,
        TickedRole,
        PathRole,
    };

    explicit FilesModel(const FolderSizing& sizing, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<FileRow>& rows() const { return m_rows; }
    void setRows(QList<FileRow> rows);
    // Puts the same rows in a new order without resetting the view's scroll.
    void rearrange(SortChoice choice);
    // The same rows already put in a new order (elsewhere).
    void reorder(QList<FileRow> rows);

    // Search results: each row text also says where below `openFolder` it
    // was found; nothing for a folder's own rows.
    void setFoundBelow(std::optional<QString> openFolder);

    const QSet<QString>& ticked() const { return m_ticked; }
    void setTicked(QSet<QString> ticked);
    void toggleTick(int row);
    bool allTicked() const;

    // Folder totals changed: every row text may read differently now.
    void sizesChanged();
    // Bytes a folder sorts by (partial while walked, -1 when unknown).
    qint64 folderSortSize(const QString& folder) const;
    QString dirLine(const QString& folder) const;

Q_SIGNALS:
    void tickedChanged();

private:
    const FolderSizing& m_sizing;
    QList<FileRow> m_rows;
    QSet<QString> m_ticked;
    std::optional<QString> m_foundBelow;
};

} // namespace norvo
