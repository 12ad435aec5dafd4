/*
 * Fills in folder sizes in passes, so that remembered totals appear first and the slow walks
 * follow one by one. A pass loads the kept totals, then settles each folder through a file count
 * or a full walk, which moves it from m_sizing and m_soFar to m_sizes and m_sized. sortSize reads
 * those same containers, and maybeRearrange asks for a new row order while partial totals come in.
 * Each co_await can let a newer pass start or the object be destroyed, so the code after it checks
 * self first and m_pass second.
 */
#include "norvo_files/services/folder_sizing.h"

#include <exception>

#include <QPointer>

#include "norvo_files/services/file_browser.h"
#include "norvo_files/services/folder_sizes.h"
#include "norvo_files/services/folder_walk_io.h"
#include "platform/debug_log.h"

namespace norvo {

FolderSizing::FolderSizing(QObject* parent) : QObject(parent) {}

// While a folder is being walked its partial total wins over the remembered one: with 500 bytes
// remembered and 120 counted so far it sorts as 120. Before the first partial total arrives the
// remembered 500 still holds.
qint64 FolderSizing::sortSize(const QString& folder) const
{
    const auto sized = m_sizes.constFind(folder);
    const auto partial = m_soFar.constFind(folder);
    if (m_sizing.contains(folder)) {
        if (partial != m_soFar.constEnd())
            return partial->bytes;
        return sized != m_sizes.constEnd() ? sized->bytes : -1;
    }
    if (sized != m_sizes.constEnd())
        return sized->bytes;
    return partial != m_soFar.constEnd() ? partial->bytes : -1;
}

void FolderSizing::maybeRearrange()
{
    // At most once a second: re-sorting on every partial total would make
    // rows jump under the pointer.
    if (!m_sortBySize)
        return;
    if (m_sinceRearrange.isValid() && m_sinceRearrange.elapsed() < 1000)
        return;
    m_sinceRearrange.start();
    Q_EMIT rearrange();
}

QCoro::Task<void> FolderSizing::sizeFolders(QStringList folders)
{
    const int n = ++m_pass;
    QPointer<FolderSizing> self(this);
    try {
        co_await FolderSizes::load();
        if (!self || n != m_pass)
            co_return;
        for (const QString& folder : folders) {
            if (!m_sizes.contains(folder))
                if (const auto kept = FolderSizes::get(folder))
                    m_sizes.insert(folder, *kept);
        }
        if (m_sortBySize)
            Q_EMIT rearrange();
        Q_EMIT changed();

        bool walked = false;
        for (const QString& folder : folders) {
            if (m_sized.contains(folder))
                continue;
            if (m_sizes.contains(folder)) {
                // Sizes are off here, so bytes stay 0 and the comparison below uses the number of
                // files: 40 counted against 40 remembered can settle the folder, while 41 sends it
                // to the full walk.
                const FolderTotals count = co_await walkFolder(folder, false);
                if (!self || n != m_pass)
                    co_return;
                const bool kept = co_await FolderSizes::insideKept(folder);
                if (!self || n != m_pass)
                    co_return;
                // An unreadable folder counts no files, as an empty one does:
                // a total is trusted only while both it and the folder are readable.
                const FolderTotals known = m_sizes.value(folder);
                if (!count.error && !known.error && count.files == known.files && kept) {
                    m_sized.insert(folder);
                    continue;
                }
            }
            m_sizing.insert(folder);
            Q_EMIT changed();
            auto soFar = [self, n, folder](FolderTotals partial) {
                if (!self || n != self->m_pass || !self->m_onScreen)
                    return; // a superseded pass's progress is not shown
                self->m_soFar.insert(folder, partial);
                Q_EMIT self->changed();
                self->maybeRearrange();
            };
            // Subfolder totals come from the same walk, so they are marked settled too and a later
            // pass skips them. The kept store is filled even when self is gone.
            auto inside = [self](const InsideTotals& map) {
                for (const auto& [subfolder, totals] : map) {
                    FolderSizes::put(subfolder, totals);
                    if (self) {
                        self->m_sizes.insert(subfolder, totals);
                        self->m_sized.insert(subfolder);
                    }
                }
            };
            const FolderTotals total = co_await walkFolder(folder, true, soFar, inside);
            // Stored even when this pass has been superseded or the view is
            // gone: the walk's work is not thrown away.
            FolderSizes::put(folder, total);
            if (!self)
                co_return;
            m_sized.insert(folder);
            m_sizing.remove(folder);
            m_soFar.remove(folder);
            m_sizes.insert(folder, total);
            Q_EMIT changed();
            if (n != m_pass)
                co_return;
            walked = true;
        }
        // Not held back by the one-second limit, so the last totals also reach the row order.
        if (walked && m_onScreen && m_sortBySize)
            Q_EMIT rearrange();
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("folder sizes"), QString::fromStdString(e.what()));
    }
}

} // namespace norvo
