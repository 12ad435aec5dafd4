#pragma once

#include <QList>
#include <QString>

#include "norvo_files/services/file_browser.h"

namespace norvo {

/** @brief One row of the Files listing: where the entry is, and what its listing said of it. */
struct FileRow
{
    // Shared by all the rows of one listing, so a row costs no path of its own.
    QString folder;
    FileEntry entry;

    QString path() const { return TrashPaths::join(folder, entry.pathName()); }
};

// The rows of a listing, folders then files, each in the listing's order.
QList<FileRow> rowsOf(const FolderListing& listing);

} // namespace norvo
