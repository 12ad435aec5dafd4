#pragma once

#include <optional>

#include <QColor>
#include <QString>

#include "norvo_files/services/folder_walk_core.h"
#include "norvo_ui/controls/file_icons.h"

namespace norvo {

/** @brief The texts and icons of the Files tab's rows, as pure functions. */
namespace FilesText {

// The amber of folder icons in the listing and the tree.
inline constexpr QRgb kFolderAmber = FileIcons::kFolderAmber;

// "1023 B", "1.5 KB", "10 KB", "2.0 MB", "1.2 GB".
QString bytes(qint64 n);

// "12.3 MB · 1,204 files" when settled, "Calculating… 1.0 MB · 3 files so far"
// while a walk reports, "Calculating size…" before anything is known,
// "Cannot be read: Permission denied" when the folder could not be read.
QString dirLine(std::optional<FolderTotals> settled, std::optional<FolderTotals> soFar);

// "file" or "files" after a grouped count.
QString fileCount(qint64 files);

// The icon of a folder row, and of a file row by its extension (the whole
// name when it has no "."; so a file called "zip" looks zipped).
FileIcon folderIcon();
FileIcon iconFor(const QString& name);

} // namespace FilesText

} // namespace norvo
