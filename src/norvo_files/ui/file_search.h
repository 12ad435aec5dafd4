#pragma once

#include <QString>

#include "norvo_files/services/file_search.h"

namespace norvo {

/** @brief What the Files tab shows of a search: when it starts, and the texts of its results. */
namespace FileSearch {

inline constexpr int kDebounceMs = 300;

// "here" in the open folder itself, else "in " and the path below it.
QString whereFound(const QString& entryPath, const QString& openFolder);

// The line under the toolbar once a search has finished.
QString caption(qsizetype found);

} // namespace FileSearch

} // namespace norvo
