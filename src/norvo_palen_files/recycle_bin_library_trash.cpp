/*
 * Adapts the recycle bin to the photo library's trash interface, which speaks in original paths
 * while the bin speaks in entries. Both calls answer with the paths that went through, so a caller
 * can tell a partial result from a full one.
 */
#include "norvo_palen_files/recycle_bin_library_trash.h"

#include <QFileInfo>
#include <QHash>

#include "norvo_trash/services/trash.h"
#include "platform/debug_log.h"
#include "platform/off_thread.h"

namespace norvo {

QCoro::Task<QStringList> RecycleBinLibraryTrash::put(QStringList paths)
{
    QCoro::Task<QList<TrashEntry>> putting = m_bin.putAll(std::move(paths));
    QStringList moved;
    for (const TrashEntry& entry : co_await std::move(putting))
        moved.append(entry.from);
    co_return moved;
}

QCoro::Task<QStringList> RecycleBinLibraryTrash::putBack(QStringList paths)
{
    QCoro::Task<QList<TrashEntry>> listing = m_bin.all();
    const QList<TrashEntry> entries = co_await std::move(listing);
    // The newest entry of each path: an older one is an earlier deletion of
    // another file that had the same name.
    QHash<QString, TrashEntry> newest;
    for (const TrashEntry& entry : entries) {
        if (!entry.recorded || entry.folder || !paths.contains(entry.from))
            continue;
        const auto found = newest.constFind(entry.from);
        // With entries put in at 10 and 20 for one path, the one at 20 is kept whatever their
        // order in the list.
        if (found == newest.constEnd() || found->putMicros() < entry.putMicros())
            newest.insert(entry.from, entry);
    }
    if (newest.isEmpty())
        co_return QStringList{};
    QCoro::Task<TrashOutcome> restoring = m_bin.restore(newest.values());
    const TrashOutcome outcome = co_await std::move(restoring);
    for (const TrashFailure& failure : outcome.failed)
        debugLog(QStringLiteral("trash"), failure.name + QStringLiteral(": ") + failure.message);
    // The answer comes from the disk, not from the outcome. The paths are captured by value, as
    // the check runs on another thread.
    QCoro::Task<QStringList> checking = offThread([wanted = newest.keys()] {
        QStringList back;
        for (const QString& path : wanted) {
            if (QFileInfo::exists(path))
                back.append(path);
        }
        return back;
    });
    co_return co_await std::move(checking);
}

} // namespace norvo
