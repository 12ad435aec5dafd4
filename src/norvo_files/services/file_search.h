#pragma once

#include <atomic>

#include <QList>
#include <QString>

#include "norvo_files/services/file_row.h"

namespace norvo {

/** @brief Finding entries by name below a folder: the walk the search runs.
 *
 * The walk runs off the UI thread; the search's pass is compared before
 * every entry is looked at, so a search that a newer one replaced stops at
 * once. */
namespace FileSearch {

inline constexpr int kLimit = 500;

struct Outcome
{
    QList<FileRow> found; // with status read; a failed status leaves hasStatus false
    bool stopped = false; // no longer wanted: nothing of it may be shown
};

// Every folder and file (links left out) below `folder` whose lower-cased
// name holds `needle` (already trimmed and lower-cased), at most `limit`;
// the folder put on the stack last is read first. With `hideHidden` a name
// starting with "." is skipped, and a hidden folder is not entered. The walk
// is wanted while `pass` holds `wanted`.
Outcome walk(const QString& folder, const QString& needle, bool hideHidden,
             const std::atomic<int>& pass, int wanted, int limit = kLimit);

// The search text as the search uses it.
QString needleOf(const QString& query);

} // namespace FileSearch

} // namespace norvo
