/*
 * Checks the pure text, sorting and pane-width rules of the Files tab by calling static functions
 * with fixed inputs, so no widget, event loop or real folder is involved. Most tests walk a local
 * table of cases and compare each result with the exact string, order or number expected. The
 * sorting tests build their rows with a small helper and supply folder totals through a callback,
 * which stands apart from the rows so that totals can change between two sorts. The pane tests
 * also feed the result of a drag back into the width calculation, tying the two together.
 */
#include <gtest/gtest.h>

#include "norvo_files/ui/files_panes.h"
#include "norvo_files/ui/files_sort.h"
#include "norvo_files/ui/files_text.h"

using namespace norvo;

namespace {

TEST(FilesText, BytesAreWrittenInTheLargestUnitBelowTheCount)
{
    // The unit is chosen from the raw count before rounding: 1048575 is one byte short of a
    // megabyte, so it stays in KB and rounds up to "1024 KB". KB values lose their decimal from
    // ten units on (10239 gives "10.0 KB", 10240 gives "10 KB"), while MB keeps it even at "1024.0
    // MB".
    const struct
    {
        qint64 n;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {10239, "10.0 KB"},
        {10240, "10 KB"},
        {1048575, "1024 KB"},
        {1048576, "1.0 MB"},
        {2 * 1048576 + 10000, "2.0 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"},
        {5LL * 1073741824 + 536870912, "5.5 GB"},
    };
    // EXPECT failures don't end the loop, so one run reports every wrong case; the trace names the
    // case that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(FilesText::bytes(c.n), QString::fromUtf8(c.text));
    }
}

TEST(FilesText, FolderLineSaysWhatIsKnownOfTheTotal)
{
    // A settled total wins over a running one, as the pair 100 and 5 bytes shows. An absent total
    // differs from a zero one: two absent totals read as still calculating, but a settled zero
    // gives "0 B · 0 files". Only a count of one takes the singular.
    const struct
    {
        std::optional<FolderTotals> settled, soFar;
        const char* text;
    } cases[] = {
        {std::nullopt, std::nullopt, "Calculating size…"},
        {std::nullopt, FolderTotals{2048, 3}, "Calculating… 2.0 KB · 3 files so far"},
        {std::nullopt, FolderTotals{0, 1}, "Calculating… 0 B · 1 file so far"},
        {FolderTotals{12897485, 1204}, std::nullopt, "12.3 MB · 1,204 files"},
        {FolderTotals{100, 1}, FolderTotals{5, 1}, "100 B · 1 file"},
        {FolderTotals{0, 0}, std::nullopt, "0 B · 0 files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The expected texts hold non-ASCII characters ("…" and "·"), so they must be decoded as
        // UTF-8 to match.
        EXPECT_EQ(FilesText::dirLine(c.settled, c.soFar), QString::fromUtf8(c.text));
    }
}

TEST(FilesText, FileIconsFollowTheExtensionIgnoringCase)
{
    // Only the part after the last dot counts, so "backup.tar.gz" is judged by "gz". A name
    // without a dot is looked up whole, which is why plain "zip" gets the archive symbol; an
    // unknown or empty ending falls back to "draft".
    const struct
    {
        const char* name;
        const char* symbol;
    } cases[] = {
        {"Makefile", "draft"},          {"README.MD", "description"}, {"zip", "folder_zip"},
        {"photo.JPG", "image"},         {"clip.mkv", "movie"},        {"song.flac", "music_note"},
        {"paper.pdf", "picture_as_pdf"}, {"backup.tar.gz", "folder_zip"}, {"app.apk", "android"},
        {"data.csv", "description"},    {".bashrc", "draft"},         {"notes.", "draft"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileIcon icon = FilesText::iconFor(QString::fromUtf8(c.name));
        EXPECT_EQ(icon.symbol, QString::fromUtf8(c.symbol));
        EXPECT_FALSE(icon.colour.has_value());
    }
    // The value is read as alpha, red, green, blue, so the leading FF makes the colour opaque.
    EXPECT_EQ(FilesText::folderIcon().colour, QColor::fromRgba(0xFFFFA000));
}

// Every row lies in "/f", so the folder totals in the sorting tests must be keyed by "/f/" plus
// the row's name.
FileRow row(const char* name, bool folder, qint64 size = 0, qint64 modified = 0, qint64 accessed = 0,
            bool status = true)
{
    FileRow r;
    r.folder = QStringLiteral("/f");
    r.entry.name = QString::fromUtf8(name);
    r.entry.kind = folder ? FileEntry::Kind::folder : FileEntry::Kind::file;
    r.entry.size = size;
    r.entry.modifiedNs = modified;
    r.entry.accessedNs = accessed;
    r.entry.hasStatus = status;
    return r;
}

QStringList names(const QList<FileRow>& rows)
{
    QStringList out;
    for (const FileRow& r : rows)
        out.append(r.entry.name);
    return out;
}

TEST(FilesSort, ArrangedOrderForEveryKeyAndDirection)
{
    // Folder "Big" totals 5000 bytes, "small" 10; "Unknown" has no total yet.
    const QList<FileRow> rows = {
        row("b.txt", false, 300, 30, 10),   row("Big", true, 0, 10, 30),
        row("a.PNG", false, 4000, 20, 20), row("small", true, 0, 40, 40),
        row("Unknown", true, 0, 5, 5),     row("c", false, 0, 0, 0, false),
        row("A.txt", false, 300, 30, 10),
    };
    const QHash<QString, qint64> totals = {{"/f/Big", 5000}, {"/f/small", 10}};
    // -1 stands for a total not yet known. Sorted by size it falls below an empty file's 0, which
    // puts "Unknown" before "c" when ascending and last when descending.
    const FilesSort::FolderSize folderSize = [&](const QString& p) { return totals.value(p, -1); };
    // Except by size, folders stay ahead of files in both directions and only the order inside
    // each group turns round. Equal keys are settled by name, and that tie turns too: the two
    // 300-byte files come as A, b ascending and b, A descending.
    const struct
    {
        SortChoice choice;
        QStringList order;
    } cases[] = {
        {{SortBy::name, false}, {"Big", "small", "Unknown", "a.PNG", "A.txt", "b.txt", "c"}},
        {{SortBy::name, true}, {"Unknown", "small", "Big", "c", "b.txt", "A.txt", "a.PNG"}},
        // a missing status counts as the epoch
        {{SortBy::modified, false}, {"Unknown", "Big", "small", "c", "a.PNG", "A.txt", "b.txt"}},
        {{SortBy::modified, true}, {"small", "Big", "Unknown", "b.txt", "A.txt", "a.PNG", "c"}},
        {{SortBy::accessed, true}, {"small", "Big", "Unknown", "a.PNG", "b.txt", "A.txt", "c"}},
        // by size folders mix with files; unknown folders come before empty files
        {{SortBy::size, false}, {"Unknown", "c", "small", "A.txt", "b.txt", "a.PNG", "Big"}},
        {{SortBy::size, true}, {"Big", "a.PNG", "b.txt", "A.txt", "small", "c", "Unknown"}},
        // folders have no extension; "c" has none either
        {{SortBy::type, false}, {"Big", "small", "Unknown", "c", "a.PNG", "A.txt", "b.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FilesSort::keyName(c.choice.by).toStdString() + (c.choice.descending ? " down" : " up"));
        EXPECT_EQ(names(FilesSort::arranged(rows, c.choice, folderSize)), c.order);
    }
}

TEST(FilesSort, FoldersMoveAsTheirTotalsBecomeKnown)
{
    const QList<FileRow> rows = {row("x", true), row("y", true), row("f", false, 50)};
    QHash<QString, qint64> totals = {{"/f/x", 100}};
    // The totals are captured by reference, so each insert below is seen by the next sort without
    // rebuilding the rows. Against f's 50 bytes, y comes last while unknown, stays last at 20, and
    // passes x's 100 at 200.
    const FilesSort::FolderSize folderSize = [&](const QString& p) { return totals.value(p, -1); };
    EXPECT_EQ(names(FilesSort::arranged(rows, {SortBy::size, true}, folderSize)), QStringList({"x", "f", "y"}));
    totals.insert("/f/y", 20);
    EXPECT_EQ(names(FilesSort::arranged(rows, {SortBy::size, true}, folderSize)), QStringList({"x", "f", "y"}));
    totals.insert("/f/y", 200);
    EXPECT_EQ(names(FilesSort::arranged(rows, {SortBy::size, true}, folderSize)), QStringList({"y", "x", "f"}));
}

TEST(FilesSort, ChoosingAKeyPicksItsDirection)
{
    // Choosing the current key again flips its direction. A new key doesn't simply inherit the old
    // one: size descending to type gives ascending, and name ascending to size gives descending.
    const struct
    {
        SortChoice from;
        SortBy key;
        SortChoice to;
    } cases[] = {
        {{SortBy::name, false}, SortBy::size, {SortBy::size, true}},
        {{SortBy::size, true}, SortBy::size, {SortBy::size, false}},
        {{SortBy::size, false}, SortBy::name, {SortBy::name, false}},
        {{SortBy::name, false}, SortBy::name, {SortBy::name, true}},
        {{SortBy::name, true}, SortBy::modified, {SortBy::modified, true}},
        {{SortBy::name, true}, SortBy::accessed, {SortBy::accessed, true}},
        {{SortBy::size, true}, SortBy::type, {SortBy::type, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FilesSort::keyName(c.key).toStdString());
        EXPECT_EQ(FilesSort::choose(c.from, c.key), c.to);
    }
}

TEST(FilesSort, StoredNamesReadBackAndAnythingElseIsName)
{
    for (SortBy key : FilesSort::kAll)
        EXPECT_EQ(FilesSort::fromKeyName(FilesSort::keyName(key)), key);
    // The round trip above would still pass if a key's text were changed, so one name is pinned
    // literally.
    EXPECT_EQ(FilesSort::keyName(SortBy::accessed), "accessed");
    // Matching is exact: a capital letter or a trailing space is enough to fall back to name.
    for (const char* text : {"", "Size", "date", "name "})
        EXPECT_EQ(FilesSort::fromKeyName(QString::fromLatin1(text)), SortBy::name) << text;
}

TEST(FilesPanes, TreeWidthForTheWidthAvailable)
{
    // With no share set the tree takes 38% of the width, so 300 gives 114. The lower limit of 100
    // wins even when only 50 is available, and at 1000 the upper limit is 840.
    const struct
    {
        int available;
        std::optional<double> share;
        int tree;
    } cases[] = {
        {1000, std::nullopt, 380}, {300, std::nullopt, 114}, {200, std::nullopt, 100},
        {1000, 0.05, 100},         {1000, 0.99, 840},        {1000, 0.5, 500},
        {50, std::nullopt, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(FilesPanes::treeWidth(c.available, c.share), c.tree);
    }
}

TEST(FilesPanes, DraggingTheDividerStopsAtBothEnds)
{
    // The share is the moved width over the available one, (380 + 20) / 1000 = 0.4, limited to the
    // same 100 and 840 that bound the tree's width.
    EXPECT_DOUBLE_EQ(FilesPanes::draggedShare(1000, 380, 20), 0.4);
    EXPECT_DOUBLE_EQ(FilesPanes::draggedShare(1000, 380, -5000), 0.1);
    EXPECT_DOUBLE_EQ(FilesPanes::draggedShare(1000, 380, 5000), 0.84);
    EXPECT_EQ(FilesPanes::treeWidth(1000, FilesPanes::draggedShare(1000, 380, 5000)), 840);
}

TEST(FilesPanes, RowsWidthIsTheWidestNamePlusRoomAndCapped)
{
    EXPECT_EQ(FilesPanes::rowsWidth(0), 142);
    EXPECT_EQ(FilesPanes::rowsWidth(300), 442);
    // The fixed room is 142, so 3858 is the widest name that fits exactly under the cap of 4000.
    EXPECT_EQ(FilesPanes::rowsWidth(3858), 4000);
    EXPECT_EQ(FilesPanes::rowsWidth(9000), 4000);
    EXPECT_EQ(FilesPanes::treeRowWidth(2, 100), 24 + 4 + 22 + 18 + 8 + 100 + 4 + 8);
}

} // namespace
