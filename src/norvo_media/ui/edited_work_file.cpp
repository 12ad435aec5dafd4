/*
 * Runs one edit from source path to result path as a coroutine. The video editor gets the path
 * itself, while a photo is read on a worker, edited as bytes in memory and then stored by
 * keepPhoto.
 */
#include "norvo_media/ui/edited_work_file.h"

#include <QFile>
#include <QPointer>
#include <QWidget>

#include "norvo_media/services/camera_media_io.h"
#include "norvo_media/ui/media_editors.h"
#include "platform/file_system_error.h"
#include "platform/off_thread.h"

namespace norvo {

namespace {

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(file.errorString(), path);
    // readAll returns what it got even when reading fails midway, so only the error state tells a
    // cut file from a whole one.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(file.errorString(), path);
    return bytes;
}

} // namespace

QCoro::Task<std::optional<QString>> editedWorkFile(QWidget* from, QString path, bool isVideo)
{
    MediaEditors* editors = MediaEditors::instance();
    if (!editors)
        co_return std::nullopt;
    QPointer<QWidget> context(from);
    if (isVideo) {
        QCoro::Task<std::optional<QString>> editing = editors->editVideo(from, path);
        std::optional<QString> result = co_await std::move(editing);
        // An empty result stays empty here; only the source's own path is turned into none.
        if (result == path)
            result.reset();
        co_return result;
    }
    QCoro::Task<QByteArray> reading = offThread([path] { return readWhole(path); });
    const QByteArray bytes = co_await std::move(reading);
    // The widget may have been destroyed during the read, and the editor needs it as its parent.
    if (!context)
        co_return std::nullopt;
    QCoro::Task<std::optional<QByteArray>> editing = editors->editPhoto(context, bytes);
    const std::optional<QByteArray> edited = co_await std::move(editing);
    if (!edited)
        co_return std::nullopt;
    QCoro::Task<QString> keeping = keepPhoto(*edited);
    co_return co_await std::move(keeping);
}

} // namespace norvo
