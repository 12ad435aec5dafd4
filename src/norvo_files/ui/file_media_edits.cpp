/*
 * Runs one edit at a time: the row's name decides whether it counts as a photo or a video, the
 * editor hands back a work file, and a copy of that goes beside the source under a free name. Each
 * wait in the coroutine can outlast the view or this object, so guarded pointers are checked again
 * after it. The busy flag is raised before the first wait and lowered before the outcome is shown
 * in the message bar.
 */
#include "norvo_files/ui/file_media_edits.h"

#include <exception>


#include "norvo_files/ui/files_view.h"
#include "norvo_media/services/camera_kind.h"
#include "norvo_media/services/media_files.h"
#include "norvo_media/services/media_names.h"
#include "norvo_media/ui/edit_error_text.h"
#include "norvo_media/ui/edited_work_file.h"
#include "norvo_media/ui/media_editors.h"
#include "norvo_media_library/folder_media_library.h"
#include "norvo_trash/services/trash_paths.h"
#include "norvo_ui/bars/notification_bar.h"
#include "platform/detach.h"
#include "platform/off_thread.h"

namespace norvo {

namespace {

QString extensionOf(const QString& name)
{
    // A dot at position 0 does not count, so ".profile" has no extension, while "clip.mp4" has its
    // last dot at 4 and gives "mp4".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

} // namespace

FileMediaEdits::FileMediaEdits(FilesView& view) : QObject(&view), m_view(&view) {}

std::optional<FileMediaEdits::Kind> FileMediaEdits::editableAs(const QString& name)
{
    if (!MediaEditors::instance())
        return std::nullopt;
    const std::optional<CameraKind> kind = FolderMediaLibrary::kindOf(name);
    if (kind == CameraKind::video)
        return Kind::video;
    if (kind == CameraKind::image)
        return Kind::photo;
    return std::nullopt;
}

QString FileMediaEdits::labelOf(Kind kind)
{
    return kind == Kind::video ? tr("Edit video") : tr("Edit photo");
}

QString FileMediaEdits::resultName(const QString& source, Kind kind, const QString& resultPath)
{
    const QString clean =
        MediaNames::clean(source, kind == Kind::video ? QStringLiteral("video") : QStringLiteral("photo"));
    // The result's own extension: a photo comes back as JPEG whatever it was,
    // a video as the container the editor wrote.
    const QString wanted = extensionOf(TrashPaths::nameOf(resultPath));
    const int dot = clean.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? clean.left(dot) : clean;
    // If the cleaned source name is "beach.png" and the result path ends in ".jpg", this gives
    // "beach.jpg". A result without an extension leaves the cleaned name as it is.
    return wanted.isEmpty() ? clean : base + QLatin1Char('.') + wanted;
}

void FileMediaEdits::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

QCoro::Task<void> FileMediaEdits::edit(FileRow row)
{
    const std::optional<Kind> kind = editableAs(row.entry.name);
    // The busy test and setBusy(true) run with no wait between them, so a second call made during
    // an edit ends here.
    if (!m_view || m_busy || !kind || row.entry.isFolder())
        co_return;
    QPointer<FileMediaEdits> self(this);
    const QString source = row.path();
    setBusy(true);
    QString failure;
    std::optional<QString> saved;
    try {
        // A photo comes back as a work file too: the copy beside the source
        // is then written the one careful way, flushed and never over
        // another file.
        QCoro::Task<std::optional<QString>> editing =
            editedWorkFile(m_view, source, *kind == Kind::video);
        const std::optional<QString> result = co_await std::move(editing);
        // No result means nothing is copied; `saved` stays empty and the method later ends without
        // a message.
        if (result && self) {
            const QString name = resultName(source, *kind, *result);
            const QString folder = row.folder;
            // The lambda holds its own strings, so the copy on the other thread touches neither
            // this object nor the view.
            QCoro::Task<QString> copying = offThread(
                [from = *result, folder, name] { return copyUnderFreeName(from, folder, name); });
            saved = co_await std::move(copying);
        }
    } catch (const std::exception& e) {
        failure = editErrorText(e);
    }
    // Must come before any member is used, since the object may have been destroyed during a wait.
    if (!self)
        co_return;
    setBusy(false);
    if (!m_view)
        co_return;
    if (!failure.isEmpty()) {
        NotificationBar::show(m_view, tr("Could not save the edit: ") + failure);
        co_return;
    }
    if (!saved)
        co_return;
    QPointer<FilesView> view = m_view;
    const QString made = *saved;
    // The user may have moved to another folder during the edit; the list is reloaded only if it
    // still shows the source's folder.
    if (view->folder() == row.folder) {
        QCoro::Task<void> reading = view->reload();
        co_await std::move(reading);
        if (!view)
            co_return;
    }
    // Only locals are used from here, because the reload was one more wait. The button's lambda
    // guards the view again, as it may be pressed much later.
    NotificationBar::show(
        view, tr("Saved the edit as \"%1\".").arg(TrashPaths::nameOf(made)),
        NotificationAction{[view, made] {
                               if (view)
                                   detach(view->showFile(made), "files");
                           },
                           tr("Show")});
}

} // namespace norvo
