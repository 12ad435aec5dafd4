#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include "norvo_files/services/folder_walk_core.h"

namespace norvo {

/** @brief The Files view's background sizing of the folders it lists.
 *
 * Owned by the view; holds the totals the rows show. Remembered totals show
 * at once; a remembered total is trusted again after a file count alone
 * when every direct subfolder is remembered too; otherwise the folder is
 * walked, one at a time. A newer pass makes an older one stop after its
 * current wait; the older pass's running walk still finishes and is stored. */
class FolderSizing : public QObject
{
    Q_OBJECT
public:
    explicit FolderSizing(QObject* parent = nullptr);

    QCoro::Task<void> sizeFolders(QStringList folders);
    // A reload: every settled total is looked at again by the next pass.
    void forgetSettled() { m_sized.clear(); }
    void setSortBySize(bool on) { m_sortBySize = on; }
    void setOnScreen(bool on) { m_onScreen = on; }

    const QHash<QString, FolderTotals>& sizes() const { return m_sizes; }
    const QSet<QString>& sizing() const { return m_sizing; }
    const QHash<QString, FolderTotals>& soFar() const { return m_soFar; }
    const QSet<QString>& sized() const { return m_sized; }
    int pass() const { return m_pass; }
    // Bytes to sort a folder by: partial while it is walked, -1 when unknown.
    qint64 sortSize(const QString& folder) const;

Q_SIGNALS:
    void changed();   // row texts changed
    void rearrange(); // sorted by size: the order of rows may have changed

private:
    void maybeRearrange();

    QHash<QString, FolderTotals> m_sizes;
    QSet<QString> m_sizing;
    QHash<QString, FolderTotals> m_soFar;
    QSet<QString> m_sized;
    int m_pass = 0;
    bool m_sortBySize = false;
    bool m_onScreen = true;
    QElapsedTimer m_sinceRearrange;
};

} // namespace norvo
