// folder_walk_bench sizes|count|list DIR | search DIR NEEDLE
//   sizes: the walk of the folder-size pass (lengths and subfolder totals)
//   count: the walk without lengths, as the check of a remembered total
//   list:  a folder's listing with statuses, made into the view's rows and
//          arranged by name as opening the folder does
//   search: the Files tab's search walk below DIR for NEEDLE, hidden entries
//           included, up to its 500-result limit
// Prints one line: "files=N bytes=N seconds=S" (list: "entries=N seconds=S",
// search: "found=N seconds=S"); list also writes the bytes its rows hold per
// entry on standard error.
#include <cstdio>
#include <cstring>

#include <malloc.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "norvo_files/services/file_browser.h"
#include "norvo_files/services/file_search.h"
#include "norvo_files/services/folder_walk_core.h"
#include "norvo_files/ui/files_sort.h"

using namespace norvo;

namespace {

// Bytes in use from malloc, big blocks that it maps on their own included.
size_t heldBytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "search")) {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        const QString needle = FileSearch::needleOf(QString::fromLocal8Bit(argv[3]));
        const std::atomic<int> pass{0};
        QElapsedTimer clock;
        clock.start();
        const FileSearch::Outcome found = FileSearch::walk(dir, needle, false, pass, 0);
        const double s = clock.nsecsElapsed() / 1e9;
        std::printf("found=%lld seconds=%.6f\n", (long long)found.found.size(), s);
        return 0;
    }
    if (argc != 3 || (std::strcmp(argv[1], "sizes") && std::strcmp(argv[1], "count") &&
                      std::strcmp(argv[1], "list"))) {
        std::fprintf(stderr, "usage: %s sizes|count|list DIR | search DIR NEEDLE\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const bool list = !std::strcmp(argv[1], "list");
    QElapsedTimer clock;
    clock.start();
    if (list) {
        const size_t heldBefore = heldBytes();
        QList<FileRow> rows;
        {
            const FolderListing listing = FileBrowser::listSync(dir, false);
            // What opening the folder does next: rows for the view, arranged
            // by the default choice (name, folders first).
            rows = FilesSort::arranged(rowsOf(listing), SortChoice{}, {});
        }
        const double s = clock.nsecsElapsed() / 1e9;
        std::printf("entries=%lld seconds=%.6f\n",
                    (long long)rows.size(), s);
        // What the open folder's rows keep, for the memory budget per entry.
        if (!rows.isEmpty())
            std::fprintf(stderr, "held_bytes_per_entry=%.1f\n",
                         double(heldBytes() - heldBefore) / double(rows.size()));
        return 0;
    }
    const bool sizes = !std::strcmp(argv[1], "sizes");
    InsideTotals inside;
    const FolderTotals t = walkFolderSync(dir, sizes, {}, sizes ? &inside : nullptr);
    const double s = clock.nsecsElapsed() / 1e9;
    std::printf("files=%lld bytes=%lld seconds=%.6f\n", (long long)t.files, (long long)t.bytes, s);
    return 0;
}
