#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include "norvo_files/services/folder_walk_core.h"

namespace norvo {

/** @brief The process-wide memory of folder totals, kept in "folder_sizes.json".
 *
 * Loaded once per process; every put is saved two seconds after the last
 * change, whole, in the order entries first arrived; a save that fails (a
 * full disk) is logged and leaves the file as it was. Entries are never
 * dropped, only overwritten by newer totals. Everything here runs on the UI
 * thread except the reading and writing of the file. */
class FolderSizes
{
public:
    // The first call reads the file; later calls wait for that same read.
    static QCoro::Task<void> load();
    static bool isLoaded();

    static void put(const QString& path, FolderTotals totals);
    static std::optional<FolderTotals> get(const QString& path);
    // Every remembered (path, totals), in the order they first arrived.
    static InsideTotals entries();

    // True when every folder directly inside `path` has a remembered total;
    // also true when `path` cannot be listed.
    static QCoro::Task<bool> insideKept(QString path);

    // The file: "folder_sizes.json" in the application support folder.
    static QString file();

    // The file's text for the given entries, and the entries a text holds
    // (lenient: members that are not a path with [bytes, files] are skipped).
    static QByteArray encode(const InsideTotals& entries);
    static InsideTotals decode(const QByteArray& text, QString* error = nullptr);

    // Tests: forget everything in memory (the file stays); write pending changes now.
    static void resetForTesting();
    static QCoro::Task<void> saveNowForTesting();
};

} // namespace norvo
