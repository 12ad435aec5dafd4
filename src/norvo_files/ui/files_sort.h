#pragma once

#include <array>
#include <functional>

#include <QColor>
#include <QList>
#include <QString>

#include "norvo_files/services/file_row.h"

namespace norvo {

/** @brief The keys the listing can be sorted by, in menu order. */
enum class SortBy { name, modified, accessed, size, type };

/** @brief A sort key with its direction. */
struct SortChoice
{
    SortBy by = SortBy::name;
    bool descending = false;
    bool operator==(const SortChoice&) const = default;
};

/** @brief The order of the Files listing's rows, as pure functions. */
namespace FilesSort {

inline constexpr const char* kSortByKey = "norvo_files.view.sortBy";
inline constexpr const char* kDescendingKey = "norvo_files.view.sortDescending";
inline constexpr std::array<SortBy, 5> kAll = {SortBy::name, SortBy::modified, SortBy::accessed,
                                               SortBy::size, SortBy::type};

// "name", "modified", ...: how a key is stored; any other text reads as name.
QString keyName(SortBy by);
SortBy fromKeyName(const QString& text);

QString menuLabel(SortBy by); // "Date modified"
QString chipLabel(SortBy by); // "Modified"
QString icon(SortBy by);
QColor colour(SortBy by);

// The extension sorted by: lower case after the last "."; empty for folders
// and for names without a "." past their first character.
QString extensionOf(const FileEntry& entry);

// Bytes of a folder for sorting by size; -1 while unknown.
using FolderSize = std::function<qint64(const QString& folderPath)>;

// Negative when a comes first. The name (case ignored) settles ties, and
// descending reverses the tie rule too.
int compare(const FileRow& a, const FileRow& b, SortChoice choice, const FolderSize& folderSize);

// The rows in the choice's order. Keys are worked out once per row, not per
// comparison, so 100,000 rows sort in well under a frame budget.
QList<FileRow> sorted(QList<FileRow> rows, SortChoice choice, const FolderSize& folderSize);

// Display order: by size folders and files mix; by any other key folders come first.
QList<FileRow> arranged(QList<FileRow> rows, SortChoice choice, const FolderSize& folderSize);

// Picking `key` in the menu: the same key flips the direction; a new key
// starts newest or largest first for times and sizes, A to Z otherwise.
SortChoice choose(SortChoice current, SortBy key);

} // namespace FilesSort

} // namespace norvo
