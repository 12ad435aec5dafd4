// The folder-size memory's reader, fed any bytes. It finds the members of the
// file in their order by hand in a text Qt's parser accepted: every path it
// finds must be a member Qt found too, and what it reads must survive a save.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "norvo_files/services/folder_sizes.h"

using norvo::FolderSizes;

namespace {

[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const norvo::InsideTotals read = FolderSizes::decode(text);
    if (read.isEmpty())
        return 0;
    const QJsonObject members = QJsonDocument::fromJson(text).object();
    for (const auto& [path, totals] : read) {
        if (!members.contains(path))
            fail("a path that is no member of the file");
    }
    // A save drops paths that have no faithful text (they are walked again
    // next run); from then on, saving and reading change nothing.
    const norvo::InsideTotals saved = FolderSizes::decode(FolderSizes::encode(read));
    if (saved.size() > read.size())
        fail("a save that adds entries");
    if (FolderSizes::decode(FolderSizes::encode(saved)) != saved)
        fail("a saved file that does not read back as itself");
    return 0;
}
