/*
 * Passes the edit requests of the app on to the shared editor functions, photos with the camera
 * configuration, and returns what the editor gives, none included. Each task is held in a named
 * local before it is awaited.
 */
#include "norvo_palen_files/app_editors.h"

#include "norvo_photo_editor/ui/photo_editor_configs.h"
#include "norvo_photo_editor/ui/photo_editor_page.h"
#include "norvo_video_editor/ui/video_edit_page.h"

namespace norvo::palen {

QCoro::Task<std::optional<QString>> AppEditors::editVideo(QWidget* from, QString path)
{
    QCoro::Task<std::optional<QString>> editing = norvo::editVideo(from, std::move(path));
    co_return co_await std::move(editing);
}

QCoro::Task<std::optional<QByteArray>> AppEditors::editPhoto(QWidget* from, QByteArray bytes)
{
    QCoro::Task<std::optional<QByteArray>> editing =
        norvo::editPhoto(from, std::move(bytes), cameraPhotoEditorConfigs());
    co_return co_await std::move(editing);
}

} // namespace norvo::palen
