/*
 * Flattens a folder listing into one list of rows, pairing each entry with the folder the listing
 * names.
 */
#include "norvo_files/services/file_row.h"

namespace norvo {

QList<FileRow> rowsOf(const FolderListing& listing)
{
    QList<FileRow> rows;
    rows.reserve(listing.folders.size() + listing.files.size());
    for (const auto* part : {&listing.folders, &listing.files})
        for (const FileEntry& entry : *part)
            rows.append({listing.folder, entry});
    return rows;
}

} // namespace norvo
