/*
 * Picks the most specific text an exception carries by testing its dynamic type, with what() as
 * the fallback.
 */
#include "norvo_media/ui/edit_error_text.h"

#include "norvo_media/services/camera_media_io.h"
#include "platform/file_system_error.h"

namespace norvo {

QString editErrorText(const std::exception& error)
{
    if (const auto* media = dynamic_cast<const CameraMediaException*>(&error))
        return media->message();
    // Without a path the message stands alone, with no space left at its end.
    if (const auto* files = dynamic_cast<const FileSystemError*>(&error))
        return files->path().isEmpty() ? files->message()
                                       : files->message() + QLatin1Char(' ') + files->path();
    return QString::fromStdString(error.what());
}

} // namespace norvo
