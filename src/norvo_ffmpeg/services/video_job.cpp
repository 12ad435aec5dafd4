#include "norvo_ffmpeg/services/video_job.h"

#include <QPointer>

namespace norvo {

VideoJob::VideoJob(QObject* parent) : QObject(parent)
{
    // The control may outlive the job inside a run that is still unwinding;
    // it then reports to no one.
    QPointer<VideoJob> self = this;
    m_control = std::make_shared<VideoControl>([self](const VideoProgress& progress) {
        if (!self)
            return;
        self->m_progress = progress;
        Q_EMIT self->progressed(progress.status, progress.done);
    });
}

VideoJob::~VideoJob()
{
    m_control->stop();
}

QCoro::Task<QString> VideoJob::run(Work work)
{
    QPointer<VideoJob> self = this;
    const VideoControlPtr control = m_control;
    m_running = true;
    try {
        QCoro::Task<QString> working = work(control);
        QString result = co_await std::move(working);
        if (self)
            m_running = false;
        co_return result;
    } catch (...) {
        if (self)
            m_running = false;
        throw;
    }
}

void VideoJob::stop()
{
    m_control->stop();
}

} // namespace norvo
