#pragma once

#include <functional>

#include <QList>
#include <QString>

#include <QCoroTask>

#include "norvo_files/services/folder_walk_core.h"

namespace norvo {

using WalkSoFar = std::function<void(FolderTotals)>;
using WalkInside = std::function<void(const InsideTotals&)>;

/** @brief Runs the folder walk off the UI thread and brings its messages back to it.
 *
 * Without `soFar` the walk is a one-off job on the global thread pool. With
 * it, the walk runs in its own thread named "folder size" and sends partial
 * totals at most once per 250 ms; `soFar` and `inside` are called on the
 * thread that awaits. A worker that ends without a result is replaced by a
 * walk without progress, so the caller always gets totals. */
QCoro::Task<FolderTotals> walkFolder(QString path, bool withSizes, WalkSoFar soFar = {},
                                     WalkInside inside = {});

// Tests only: makes the next worker thread end without a result; changes the
// progress limit; replaces the clock of the walks with progress that start
// from now on (microseconds after the start; empty for the real one); the
// send times of the last walk with progress.
void failNextWalkWorkerForTesting();
void setWalkProgressIntervalForTesting(qint64 micros);
void setWalkClockForTesting(std::function<qint64()> micros);
QList<qint64> walkProgressStampsForTesting();

} // namespace norvo
