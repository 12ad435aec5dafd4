#pragma once

#include <QByteArray>
#include <QString>

namespace norvo {

/** @brief Replaces a file whole, so that a crash, a full disk or a reader at
 *  the wrong moment finds either the old file or the new one, never a torn one.
 *
 * The bytes go to "<path>.tmp.<pid>" beside the file, which is flushed to the
 * disk and renamed over it; the folder is flushed last so that the rename
 * lasts too. The file keeps its permission bits (a new one gets 0644 less
 * the umask). Temporary files left beside it by writers that were killed
 * (their process is gone) are removed first; those of running writers stay.
 * On any failure the temporary file is removed, the old file is left as it
 * was, and FileSystemError is thrown with the system's message and errno.
 * Writes of the same file from several threads of the process take turns. */
void writeFileAtomically(const QByteArray& nativePath, const QByteArray& bytes);
void writeFileAtomically(const QString& path, const QByteArray& bytes);

/** @brief Renames a file that cannot be read to "<path>.bad.<yyyyMMdd-HHmmss>"
 *  (local time of the Clock; "-2", "-3"... when that name is taken), so that
 *  writing a new one does not lose it.
 *
 * Returns the new path, or nothing when the file could not be renamed
 * (errno tells why; ENOENT when there was no file). */
QByteArray keepAside(const QByteArray& nativePath);

} // namespace norvo
