#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include <QCoroTask>

class QWidget;

namespace norvo {

/**
 * @brief The way screens of one feature open the editors of another: the
 * app root installs the editors, the Photo Filer's viewer and the Files tab
 * call them. Without an installed editor the Edit actions are not offered.
 */
class MediaEditors
{
public:
    virtual ~MediaEditors() = default;

    // The installed editors, or null.
    static MediaEditors* instance();
    // Not owned; null uninstalls.
    static void install(MediaEditors* editors);

    // Opens the video editor above `from`. Completes with the path of a new
    // video, the source path itself when nothing was changed, or none when
    // the user left.
    virtual QCoro::Task<std::optional<QString>> editVideo(QWidget* from, QString path) = 0;
    // Opens the photo editor above `from` on the encoded picture. Completes
    // with the edited picture as JPEG bytes, or none when the user closed it.
    virtual QCoro::Task<std::optional<QByteArray>> editPhoto(QWidget* from, QByteArray bytes) = 0;
};

} // namespace norvo
