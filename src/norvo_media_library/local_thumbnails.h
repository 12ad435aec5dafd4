#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include "norvo_media/services/camera_kind.h"

namespace norvo {

/** @brief The file was read and is not a picture or video that can be shown: FFmpeg failed on it, or its frame could not be decoded. */
class UnreadableMedia : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** @brief Thumbnails of local picture and video files, made off the UI thread. */
class LocalThumbnails
{
public:
    // Encoded picture of the file at most size x size pixels: a picture is
    // decoded at the reduced size, a video gives a frame grabbed by ffmpeg.
    // None for sound. Throws UnreadableMedia with the reason when FFmpeg
    // fails on a video or the picture cannot be decoded, std::runtime_error
    // when the tools themselves failed (no FFmpeg, no work folder, a time-out).
    static QCoro::Task<std::optional<QByteArray>> make(QString path, CameraKind kind, int size);

    // Decodes the picture at most size x size, turned upright; blocking, for
    // worker threads. A null image when it cannot be read, with the reason in
    // `error`.
    static QImage decodeScaled(const QString& path, int size, QString* error = nullptr);
    // JPEG for opaque pictures, PNG where transparency would be lost.
    static QByteArray encode(const QImage& image);
    // The ffmpeg arguments that write the first frame of `input`, turned
    // `tagTurn` degrees clockwise (0, 90, 180 or 270) on top of what ffmpeg
    // turns by itself, fitted within size x size and never enlarged, as a
    // PNG at `output`.
    static QStringList frameArguments(const QString& input, const QString& output, int size,
                                      int tagTurn = 0);
};

} // namespace norvo
