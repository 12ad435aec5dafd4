#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include <QCoroTask>

#include "norvo_ffmpeg/services/ffmpeg_media_io.h"

namespace norvo {

/** @brief One long video operation as an object the UI owns: it runs the work, tells its progress and can stop it.
 *
 * Stopping is always safe: the FFmpeg run in progress ends at once, the work
 * raises VideoStopped, and what a caption burn finished is kept for the next
 * try. Releasing the job stops its work. */
class VideoJob : public QObject
{
    Q_OBJECT

public:
    // The operation, given the control to pass on (for example
    // `[=](VideoControlPtr c) { return burnCaptions(path, lines, start, end, c); }`).
    using Work = std::function<QCoro::Task<QString>(VideoControlPtr control)>;

    explicit VideoJob(QObject* parent = nullptr);
    ~VideoJob() override;

    // The operation's result, or its exception. One run per job.
    QCoro::Task<QString> run(Work work);
    void stop();

    // The last report: status text and share done.
    VideoProgress progress() const { return m_progress; }
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void progressed(const QString& status, double done);

private:
    VideoControlPtr m_control;
    VideoProgress m_progress;
    bool m_running = false;
};

} // namespace norvo
