#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include "norvo_media/services/camera_kind.h"

namespace norvo {

/** @brief When photos and videos were taken, read from the files and remembered by path, size and modification time.
 *
 * Reading the date inside every file of a big library takes seconds; the
 * remembered times make a restart read only the files that changed. */
class CaptureTimes
{
public:
    // Milliseconds since the epoch the file says it was taken at: the EXIF
    // original date of a photo (local time unless the file names its
    // offset), the creation time in an MP4 or QuickTime header of a video,
    // or the date of a Matroska or WebM file.
    // None when the file says nothing usable. Blocking.
    static std::optional<qint64> readTaken(const QByteArray& nativePath, CameraKind kind);
    static std::optional<qint64> exifTaken(const QByteArray& nativePath);
    static std::optional<qint64> movieTaken(const QByteArray& nativePath);

    // The remembered times, read from `file` (nothing when it is missing or
    // unreadable: the times are only a shortcut).
    explicit CaptureTimes(QString file);

    // The capture time of the file, from memory when its size and
    // modification time are what they were, else read from the file (and
    // remembered); the modification time when the file says nothing.
    qint64 takenOf(const QByteArray& nativePath, CameraKind kind, qint64 size, qint64 modifiedNs);

    // Writes the times of the files asked for since the last save (others
    // are forgotten, so deleted files do not linger), when anything changed.
    // Throws FileSystemError when the file cannot be written.
    void save();

    int readFromFiles() const { return m_read; }

    // The name of the file in the application support folder.
    static constexpr const char* kFileName = "capture_times.bin";

private:
    struct Known
    {
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 taken = 0;
    };

    QString m_file;
    QHash<QByteArray, Known> m_known;
    QHash<QByteArray, Known> m_used;
    int m_read = 0;
    bool m_dirty = false;
};

} // namespace norvo
