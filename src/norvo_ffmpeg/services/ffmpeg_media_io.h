#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <QCoroTask>

#include "norvo_media/services/camera_media_io.h"
#include "norvo_media/services/timed_words.h"

namespace norvo {

class FfmpegSession;

/** @brief How far a long video operation has come: the status text for the user and the share done. */
struct VideoProgress
{
    QString status;
    // 0 to 1, from FFmpeg's time reports over the whole video.
    double done = 0;
};

/** @brief Raised instead of a result when the caller stopped the work; what was finished is kept. */
class VideoStopped : public CameraMediaException
{
public:
    VideoStopped();
};

/** @brief The line between a long video operation and its caller: progress goes out, a stop comes in.
 *
 * Shared by both sides, so either may outlive the other. Everything happens on
 * the UI thread. */
class VideoControl
{
public:
    using Listener = std::function<void(const VideoProgress&)>;

    explicit VideoControl(Listener onProgress = {});

    // Ends the FFmpeg runs in progress at once and refuses to start another;
    // the operation then raises VideoStopped. Safe at any time, also twice.
    void stop();
    bool isStopped() const { return m_stopped; }

    // Operations' side.
    void report(const VideoProgress& progress) const;
    void attach(FfmpegSession* session) { m_sessions.append(session); }
    void detach(FfmpegSession* session);

private:
    Listener m_onProgress;
    // Every run of the operation now going: caption parts run two at a time.
    QList<FfmpegSession*> m_sessions;
    bool m_stopped = false;
};

using VideoControlPtr = std::shared_ptr<VideoControl>;

// The probes never raise: a file that cannot be read gives none and one line
// in the debug log ("video length: ", "video size: ").
QCoro::Task<std::optional<std::chrono::milliseconds>> videoLength(QString path);
// The size the picture is shown at: width and height swap for a quarter turn.
QCoro::Task<std::optional<QSize>> videoDisplaySize(QString path);

// The last step before a finished video is handed back; it needs nothing
// more from our encoders and returns the path unchanged.
QCoro::Task<QString> whatsappReady(QString path);

// Each operation makes a new MP4 in the camera work folder and leaves the
// source as it was; a failed run raises CameraMediaException with a sentence
// for the user. A missing or unstartable ffmpeg program is not a failed run:
// its std::runtime_error reaches the caller after one line in the debug log.
// Times are from the beginning of the source.
QCoro::Task<QString> trimVideo(QString path, std::chrono::microseconds end, bool mute,
                               std::chrono::microseconds start, VideoControlPtr control = {});
// `picture` (TGA bytes of any size) is scaled over the whole frame; `song`
// plays from its own beginning at `songVolume`, mixed under the video's own
// sound when `keepSound` (and not `mute`) asks for it.
QCoro::Task<QString> renderVideo(QString path, std::chrono::microseconds end, bool keepSound,
                                 bool mute, std::optional<QByteArray> picture,
                                 std::optional<QString> song, double songVolume,
                                 std::chrono::microseconds start, VideoControlPtr control = {});
// `chain`: a video filter chain such as "hflip,transpose=1", without the
// closing pixel format. The sound is copied unchanged. `length`, when the
// caller knows the source's, turns FFmpeg's time reports into a done fraction.
QCoro::Task<QString> filterVideo(QString path, QString chain, VideoControlPtr control = {},
                                 std::chrono::microseconds length = {});

// Burns the caption lines (times from the beginning of the source the editor
// opened) into `path`, the video that begins at `start` of that source.
// Returns `path` itself when no line falls inside start–end. The work is kept
// in a cache folder part by part: after a failure or a stop the next call
// with the same video and lines goes on from the first unfinished minute.
QCoro::Task<QString> burnCaptions(QString path, QList<TimedWords> lines,
                                  std::chrono::microseconds start, std::chrono::microseconds end,
                                  VideoControlPtr control = {});

// Draws the caption strip of one text as TGA bytes.
using CaptionDrawer = std::function<QCoro::Task<QByteArray>(QString text)>;

// The work of burnCaptions with lines relative to `path`, strips drawn by
// `picture` and laid over the frames at row `top`.
QCoro::Task<QString> captionVideo(QString path, QList<TimedWords> lines, CaptionDrawer picture,
                                  int top, VideoControlPtr control = {});

} // namespace norvo
