#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include "norvo_ffmpeg/services/ffmpeg_media_io.h"
#include "norvo_video_editor/services/video_edit.h"

namespace norvo {

/** @brief The FFmpeg runs one Done makes, in order. */
enum class EditStep { filter, render, captions };

// Makes the edited video from the source at `path`: the shape through a
// filter run over the whole video, then the range, sound, `picture` (the
// texts as TGA) and song in one render, then the timed captions. Each step
// runs only when the edit asks for it and works on the previous one's file;
// a filtered file that a later step replaced is deleted. Returns the new
// file's path, or `path` itself when nothing was to be done. `onStep` hears
// of each run before it starts. Errors reach the caller; the source is
// never written.
QCoro::Task<QString> makeEditedVideo(QString path, VideoEdit edit, qint64 lengthMs,
                                     std::optional<QByteArray> picture, VideoControlPtr control,
                                     std::function<void(EditStep)> onStep = {});

} // namespace norvo
