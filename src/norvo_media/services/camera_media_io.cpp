#include "norvo_media/services/camera_media_io.h"

#include <exception>
#include <optional>

#include <QFile>

#include "norvo_media/services/media_files.h"
#include "norvo_media/services/media_library.h"
#include "norvo_media/services/media_names.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/off_thread.h"
#include "platform/platform_folders.h"

namespace norvo {

namespace {

const QString kSaved = QStringLiteral("Saved to your Camera folder.");
const QString kNotSaved = QStringLiteral("Could not save it to the phone.");
// A library of the computer's own folders is not a phone's.
const QString kNotSavedHere = QStringLiteral("Could not save it to this computer.");

QString notSaved()
{
    return MediaLibrary::instance().onThisComputer() ? kNotSavedHere : kNotSaved;
}
const QString kNeedsPermission = QStringLiteral("Saving needs permission to add to your photos.");

// A new path in the work folder, named by the time in whole milliseconds;
// the folder is made first, with its parents.
QString fresh()
{
    const QString folder = cameraWorkFolder();
    makeFolder(folder);
    return folder % QLatin1Char('/') % QString::number(Clock::now().toMSecsSinceEpoch()) %
           QStringLiteral(".jpg");
}

// The text of what a library threw.
QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// One try of the library's save: the error, or none once the file is saved.
QCoro::Task<std::optional<QString>> trySave(QString path, QString name, bool isVideo)
{
    try {
        QCoro::Task<void> saving = MediaLibrary::instance().save(path, name, isVideo);
        co_await std::move(saving);
    } catch (const std::exception& e) {
        co_return errorText(e);
    }
    co_return std::nullopt;
}

} // namespace

QString cameraWorkFolder()
{
    return PlatformFolders::temporary() + QStringLiteral("/camera");
}

QCoro::Task<QString> keepPhoto(QByteArray bytes)
{
    QCoro::Task<QString> writing = offThread([bytes = std::move(bytes)] {
        const QString path = fresh();
        // Flushed before the path is handed on: the photo library may read the
        // file from another process right after.
        writeFileFlushed(path, bytes);
        return path;
    });
    co_return co_await std::move(writing);
}

QCoro::Task<QString> saveToGallery(QString path, bool isVideo)
{
    const QString name =
        MediaNames::clean(path, isVideo ? QStringLiteral("video") : QStringLiteral("photo"));

    QCoro::Task<std::optional<QString>> first = trySave(path, name, isVideo);
    if (!co_await std::move(first))
        co_return kSaved;

    // Leave is asked only once the plain try failed: most libraries have it
    // already, and an unasked prompt would stand in the user's way. No
    // handler may await, so the answer is taken out of the try first.
    std::optional<AddAccess> access;
    try {
        QCoro::Task<AddAccess> asking = MediaLibrary::instance().askToAdd();
        access = co_await std::move(asking);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("save to gallery permission"), errorText(e));
    }
    if (!access)
        throw CameraMediaException(notSaved());
    if (*access != AddAccess::full && *access != AddAccess::limited)
        throw CameraMediaException(kNeedsPermission);

    QCoro::Task<std::optional<QString>> second = trySave(path, name, isVideo);
    if (const std::optional<QString> error = co_await std::move(second)) {
        debugLog(QStringLiteral("save to gallery"), *error);
        throw CameraMediaException(notSaved());
    }
    co_return kSaved;
}

} // namespace norvo
