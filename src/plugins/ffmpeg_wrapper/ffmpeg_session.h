#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <norvo/services/ffmpeg_runner.h>

namespace norvo::plugins {

/** @brief One run of the ffmpeg program as a child process, with its log and running statistics. */
class FfmpegProcessSession : public QObject, public FfmpegSession
{
    Q_OBJECT

public:
    // `program` empty means it was not found; the session then ends at once
    // with a start failure.
    FfmpegProcessSession(const QString& program, const QStringList& arguments,
                         FfmpegRunner::StatisticsListener onStatistics);
    ~FfmpegProcessSession() override;

    QCoro::Task<FfmpegResult> finished() override;
    void cancel() override;
    bool isRunning() const override;
    std::optional<FfmpegResult> result() const override;

private:
    void readProgress();
    void readLog();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void end(FfmpegResult result);
    void failToStart(const QString& why);

    QProcess m_process;
    FfmpegRunner::StatisticsListener m_onStatistics;
    FfmpegStatistics m_statistics;
    QByteArray m_progressBuffer;
    QByteArray m_log;
    QTimer m_killTimer;
    QPromise<void> m_done;
    std::optional<FfmpegResult> m_result;
    QString m_startError;
    bool m_cancelled = false;
};

// Folds one "key=value" line of ffmpeg's -progress output into the
// statistics; true when the line closes a report ("progress=...").
bool applyProgressLine(FfmpegStatistics& statistics, const QByteArray& line);

} // namespace norvo::plugins
