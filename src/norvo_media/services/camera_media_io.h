#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace norvo {

/** @brief The one error of the media and video operations: its message is a sentence shown to the user unchanged. */
class CameraMediaException : public std::runtime_error
{
public:
    explicit CameraMediaException(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The temporary folder + "/camera": every work file of the editors and of
// the video operations lies here. Not created by this call.
QString cameraWorkFolder();

// Writes the bytes (a finished photo) to a new path in the work folder (the
// time in whole milliseconds + ".jpg"; the folder is made when missing),
// flushed to disk, and returns the path. File-system errors reach the caller.
QCoro::Task<QString> keepPhoto(QByteArray bytes);

// Copies the file into the media library in use under MediaNames::clean;
// "Saved to your Camera folder." on success, CameraMediaException with the
// sentence for the user otherwise.
QCoro::Task<QString> saveToGallery(QString path, bool isVideo);

} // namespace norvo
