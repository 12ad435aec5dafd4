// Reads arbitrary bytes as a bin's index.json: whatever another program or
// a damaged disk left there must never crash the reader, what it believes
// must lie in the bin, and what it keeps must go back as one JSON element.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "norvo_trash/services/trash.h"
#include "norvo_trash/services/trash_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString binFolder = QStringLiteral("/media/u/stick/.NorvoRecycleBin");
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const norvo::TrashIndex index = norvo::NorvoTrash::parseIndex(text, binFolder);
    for (const norvo::TrashEntry& entry : index.entries) {
        if (norvo::TrashPaths::parentOf(entry.bin) != binFolder)
            std::abort();
        (void)entry.putMicros();
        (void)entry.toJson();
        (void)entry.name();
    }
    for (const QByteArray& element : index.kept) {
        const norvo::TrashIndex again = norvo::NorvoTrash::parseIndex("[" + element + "]", binFolder);
        if (!again.whole || again.entries.size() + again.kept.size() != 1)
            std::abort();
    }
    return 0;
}
