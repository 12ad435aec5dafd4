#pragma once

#include <atomic>
#include <functional>

#include <QList>
#include <QPair>
#include <QString>

namespace norvo {

/** @brief The size of a folder's whole tree: bytes of its regular files and how many there are. */
struct FolderTotals
{
    qint64 bytes = 0;
    qint64 files = 0;
    // errno when the folder itself could not be read: its zeros are then
    // not an empty folder's.
    int error = 0;
    bool operator==(const FolderTotals&) const = default;
};

// Subfolder totals of a walk, up to three levels down, deepest first.
using InsideTotals = QList<QPair<QString, FolderTotals>>;

// Called with the running totals; never by two threads at once.
using WalkProgress = std::function<void(FolderTotals)>;

/** @brief One folder met by a walk. Every node comes after its parent. */
struct WalkNode
{
    int parent = -1;
    int depth = 0;
    FolderTotals own; // files directly inside; after rollUp, the whole tree
};

// Adds every node's totals to its parent's, last node first, so each node
// holds its whole tree when it is visited; then reports the nodes of depth
// 1..3 through `report(index, totals)`, in that backward order.
void rollUp(std::vector<WalkNode>& nodes, const std::function<void(int, FolderTotals)>& report);

/** @brief Gates progress messages to one per interval (250 ms keeps the row
 * moving without flooding the UI thread). Times in microseconds. */
class ProgressThrottle
{
public:
    explicit ProgressThrottle(qint64 startMicros, qint64 intervalMicros = 250000)
        : m_last(startMicros), m_interval(intervalMicros)
    {
    }
    // True when more than the interval has passed since the last true (or the start).
    bool due(qint64 nowMicros)
    {
        if (nowMicros - m_last < m_interval)
            return false;
        m_last = nowMicros;
        return true;
    }

private:
    qint64 m_last;
    qint64 m_interval;
};

/** @brief Walks a folder's whole tree without following links, on the calling
 * thread plus one helper thread.
 *
 * Counts regular files (hidden ones too) and, with `withSizes`, sums their
 * lengths (st_size, the apparent size). Folders and links are not counted.
 * Folders that cannot be read are skipped; one that is the walked folder
 * itself, or a subfolder in `inside`, has zero totals carrying its errno.
 * `inside`, when given and with
 * sizes, gets the totals of every subfolder up to three levels down.
 * `stop`, when set, ends the walk early (totals so far). */
FolderTotals walkFolderSync(const QString& path, bool withSizes, const WalkProgress& progress = {},
                            InsideTotals* inside = nullptr, const std::atomic<bool>* stop = nullptr);

} // namespace norvo
