/*
 * Orders file rows by a chosen key and holds the texts, icon and colour that present each key.
 * arranged() takes a whole listing: by size it mixes folders and files, by any other key it sorts
 * the two groups apart and puts folders first. sorted() and compare() build their keys and compare
 * them through the same helpers, so they agree on the order.
 */
#include "norvo_files/ui/files_sort.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace norvo {

namespace FilesSort {

namespace {

struct KeyInfo
{
    // Read back by fromKeyName(), so a text saved under an earlier spelling would fall back to
    // sorting by name.
    const char* name;
    const char* menu;
    const char* chip;
    const char* icon;
    QRgb colour;
};

// info() uses the enum value as the index, so the entries must stand in the order of SortBy.
constexpr KeyInfo kKeys[] = {
    {"name", "Name", "Name", "sort_by_alpha", 0xFF3D5AFE},
    {"modified", "Date modified", "Modified", "edit_calendar", 0xFF00897B},
    {"accessed", "Date opened", "Opened", "visibility", 0xFF8E24AA},
    {"size", "Size", "Size", "straighten", 0xFFF4511E},
    {"type", "Type", "Type", "category", 0xFF43A047},
};

const KeyInfo& info(SortBy by)
{
    return kKeys[static_cast<int>(by)];
}

// What a row is compared by, worked out once per row.
struct SortKey
{
    qint64 number = 0;
    QString text;
};

SortKey keyOf(const FileRow& row, SortBy by, const FolderSize& folderSize)
{
    const FileEntry& e = row.entry;
    switch (by) {
    case SortBy::name:
        // Empty keys are all equal, which leaves the decision to the name comparison in
        // compareKeys().
        return {};
    case SortBy::modified:
        return {e.hasStatus ? e.modifiedNs : 0, {}};
    case SortBy::accessed:
        return {e.hasStatus ? e.accessedNs : 0, {}};
    case SortBy::size:
        // Without a callback a folder counts as -1, so in ascending order it comes before an empty
        // file with 0.
        if (e.isFolder())
            return {folderSize ? folderSize(row.path()) : -1, {}};
        return {e.hasStatus ? e.size : 0, {}};
    case SortBy::type:
        return {0, extensionOf(e)};
    }
    return {};
}

int compareKeys(const SortKey& ka, const QString& nameA, const SortKey& kb, const QString& nameB,
                SortChoice choice)
{
    int c = 0;
    // Extensions are already in lower case, so comparing them case-sensitively still puts "JPG"
    // and "jpg" together.
    if (choice.by == SortBy::type)
        c = ka.text.compare(kb.text, Qt::CaseSensitive);
    else if (ka.number != kb.number)
        c = ka.number < kb.number ? -1 : 1;
    if (c == 0)
        c = FileBrowser::compareNames(nameA, nameB);
    // Reduced to -1, 0 or 1 so that the sign can be turned without overflow. Descending turns the
    // tie-break too: files of equal size then run from Z to A.
    c = (c > 0) - (c < 0);
    return choice.descending ? -c : c;
}

} // namespace

QString keyName(SortBy by)
{
    return QString::fromLatin1(info(by).name);
}

SortBy fromKeyName(const QString& text)
{
    for (SortBy by : kAll)
        if (text == QLatin1String(info(by).name))
            return by;
    return SortBy::name;
}

QString menuLabel(SortBy by)
{
    return QString::fromUtf8(info(by).menu);
}

QString chipLabel(SortBy by)
{
    return QString::fromUtf8(info(by).chip);
}

QString icon(SortBy by)
{
    return QString::fromLatin1(info(by).icon);
}

QColor colour(SortBy by)
{
    return QColor::fromRgba(info(by).colour);
}

QString extensionOf(const FileEntry& entry)
{
    if (entry.isFolder())
        return {};
    const qsizetype dot = entry.name.lastIndexOf(u'.');
    // A dot in first place does not count: ".profile" has no extension, while "a.tar.GZ" gives
    // "gz".
    return dot > 0 ? entry.name.mid(dot + 1).toLower() : QString();
}

int compare(const FileRow& a, const FileRow& b, SortChoice choice, const FolderSize& folderSize)
{
    return compareKeys(keyOf(a, choice.by, folderSize), a.entry.name,
                       keyOf(b, choice.by, folderSize), b.entry.name, choice);
}

QList<FileRow> sorted(QList<FileRow> rows, SortChoice choice, const FolderSize& folderSize)
{
    const qsizetype n = rows.size();
    std::vector<SortKey> keys;
    keys.reserve(n);
    for (const FileRow& row : rows)
        keys.push_back(keyOf(row, choice.by, folderSize));
    auto compareAt = [&](qsizetype i, qsizetype j) {
        return compareKeys(keys[i], rows[i].entry.name, keys[j], rows[j].entry.name, choice);
    };
    // Listings come sorted by name: opening a folder then costs one pass.
    qsizetype i = 1;
    // Equal neighbours count as in order. Lists of no or one row skip the loop and are returned as
    // they are.
    while (i < n && compareAt(i - 1, i) <= 0)
        ++i;
    if (i >= n)
        return rows;
    // Indexes are sorted in place of rows, so keys and rows stay matched. The rows must not move
    // before the sort ends, because compareAt reads their names.
    std::vector<qsizetype> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return compareAt(a, b) < 0; });
    QList<FileRow> result;
    result.reserve(n);
    // Each index occurs once in the order, so no row is moved from twice.
    for (qsizetype at : order)
        result.append(std::move(rows[at]));
    return result;
}

QList<FileRow> arranged(QList<FileRow> rows, SortChoice choice, const FolderSize& folderSize)
{
    // Size is the one key that does not put folders first: a large file can stand above a small
    // folder.
    if (choice.by == SortBy::size)
        return sorted(std::move(rows), choice, folderSize);
    // A listing comes as folders then files, each by name: when that is the
    // choice, opening a big folder costs one look over the rows.
    if (choice == SortChoice{}) {
        bool inOrder = true;
        for (qsizetype i = 1; i < rows.size() && inOrder; ++i) {
            const FileEntry& a = rows[i - 1].entry;
            const FileEntry& b = rows[i].entry;
            // Where the kinds differ, the pair is in order only if the folder comes first;
            // otherwise the names decide.
            inOrder = a.isFolder() != b.isFolder() ? a.isFolder()
                                                   : FileBrowser::compareNames(a.name, b.name) <= 0;
        }
        if (inOrder)
            return rows;
    }
    QList<FileRow> folders, files;
    for (FileRow& row : rows)
        (row.entry.isFolder() ? folders : files).append(std::move(row));
    // Because each group is sorted by itself, folders stay on top in descending order as well.
    QList<FileRow> result = sorted(std::move(folders), choice, folderSize);
    result.append(sorted(std::move(files), choice, folderSize));
    return result;
}

SortChoice choose(SortChoice current, SortBy key)
{
    // Choosing the current key again turns its direction. From name ascending, choosing size gives
    // size descending, and choosing size once more gives size ascending.
    if (key == current.by)
        return {key, !current.descending};
    const bool newestFirst = key == SortBy::modified || key == SortBy::accessed || key == SortBy::size;
    return {key, newestFirst};
}

} // namespace FilesSort

} // namespace norvo
