/*
 * Builds the texts shown with search results: where an entry lies relative to the open folder, and
 * how many were found.
 */
#include "norvo_files/ui/file_search.h"

#include "norvo_trash/services/trash_paths.h"

namespace norvo::FileSearch {

QString whereFound(const QString& entryPath, const QString& openFolder)
{
    const QString parent = TrashPaths::parentOf(entryPath);
    // Only lengths are compared, so the entry must lie in or below the open folder.
    if (openFolder.size() >= parent.size())
        return QStringLiteral("here");
    QString below = parent.mid(openFolder.size());
    // With "/a" open, a parent of "/a/docs" leaves "/docs", shown as "in docs".
    if (below.startsWith(QLatin1Char('/')) || below.startsWith(QLatin1Char('\\')))
        below.remove(0, 1);
    return QStringLiteral("in ") + below;
}

QString caption(qsizetype found)
{
    if (found < kLimit)
        return QString::number(found) + QStringLiteral(" found here and in the folders inside");
    return QStringLiteral("The first 500 found here and in the folders inside");
}

} // namespace norvo::FileSearch
