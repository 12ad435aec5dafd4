#include "ffmpeg_session.h"

#include <cctype>
#include <chrono>
#include <stdexcept>

#include <QFuture>
#include <QPointer>

#include <QCoroFuture>

namespace norvo::plugins {

namespace {

using namespace std::chrono_literals;

// ffmpeg stops within a moment of SIGTERM after closing its output files; one
// that does not within this time is stuck and is killed.
constexpr auto kStopGrace = 3s;

qint64 wholeNumber(const QByteArray& value)
{
    bool ok = false;
    const qint64 number = value.trimmed().toLongLong(&ok);
    return ok && number >= 0 ? number : -1;
}

// "1.25x", "1234.5kbits/s", "25.00": the number before the unit; "N/A" is none.
double leadingNumber(const QByteArray& value)
{
    QByteArray digits = value.trimmed();
    qsizetype end = 0;
    while (end < digits.size() &&
           (std::isdigit(static_cast<unsigned char>(digits[end])) || digits[end] == '.'))
        ++end;
    bool ok = false;
    const double number = digits.left(end).toDouble(&ok);
    return ok ? number : -1;
}

} // namespace

bool applyProgressLine(FfmpegStatistics& statistics, const QByteArray& line)
{
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0)
        return false;
    const QByteArray key = line.left(equals).trimmed();
    const QByteArray value = line.mid(equals + 1).trimmed();
    if (key == "out_time_us") {
        const qint64 us = wholeNumber(value);
        statistics.timeMs = us >= 0 ? us / 1000 : -1;
    } else if (key == "total_size") {
        statistics.sizeBytes = wholeNumber(value);
    } else if (key == "frame") {
        statistics.frame = wholeNumber(value);
    } else if (key == "fps") {
        statistics.fps = leadingNumber(value);
    } else if (key == "bitrate") {
        statistics.bitrateKbps = leadingNumber(value);
    } else if (key == "speed") {
        statistics.speed = leadingNumber(value);
    } else if (key == "progress") {
        return true;
    }
    return false;
}

FfmpegProcessSession::FfmpegProcessSession(const QString& program, const QStringList& arguments,
                                           FfmpegRunner::StatisticsListener onStatistics)
    : m_onStatistics(std::move(onStatistics))
{
    m_done.start();
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(kStopGrace);
    connect(&m_killTimer, &QTimer::timeout, this, [this] { m_process.kill(); });

    if (program.isEmpty()) {
        failToStart(QStringLiteral("ffmpeg was not found on the PATH"));
        return;
    }

    // Statistics lines on the log would bury its error lines under
    // carriage-return updates; the statistics come from -progress instead.
    QStringList fullArguments{QStringLiteral("-nostats")};
    if (m_onStatistics) {
        fullArguments << QStringLiteral("-progress") << QStringLiteral("pipe:1");
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        connect(&m_process, &QProcess::readyReadStandardOutput, this,
                &FfmpegProcessSession::readProgress);
    } else {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        connect(&m_process, &QProcess::readyReadStandardOutput, this,
                &FfmpegProcessSession::readLog);
    }
    fullArguments << arguments;
    connect(&m_process, &QProcess::readyReadStandardError, this, &FfmpegProcessSession::readLog);
    connect(&m_process, &QProcess::finished, this, &FfmpegProcessSession::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &FfmpegProcessSession::onError);
    // ffmpeg asks on the terminal before overwriting unless told; an empty
    // input makes any such question fail instead of hanging.
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.start(program, fullArguments);
}

FfmpegProcessSession::~FfmpegProcessSession()
{
    // Releasing a session stops its run; QProcess would otherwise kill it
    // with a wait of its own.
    disconnect(&m_process, nullptr, this, nullptr);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QCoro::Task<FfmpegResult> FfmpegProcessSession::finished()
{
    QFuture<void> done = m_done.future();
    QPointer<FfmpegProcessSession> self = this;
    co_await done;
    // A session released while awaited was stopped by its owner.
    if (!self)
        co_return FfmpegResult{-1, QString(), true};
    if (!m_startError.isEmpty())
        throw std::runtime_error(m_startError.toStdString());
    co_return *m_result;
}

void FfmpegProcessSession::cancel()
{
    if (!isRunning())
        return;
    m_cancelled = true;
    m_process.terminate();
    m_killTimer.start();
}

bool FfmpegProcessSession::isRunning() const
{
    return !m_result && m_startError.isEmpty();
}

std::optional<FfmpegResult> FfmpegProcessSession::result() const
{
    return m_result;
}

void FfmpegProcessSession::readProgress()
{
    m_progressBuffer += m_process.readAllStandardOutput();
    QPointer<FfmpegProcessSession> self = this;
    qsizetype newline;
    while ((newline = m_progressBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_progressBuffer.left(newline);
        m_progressBuffer.remove(0, newline + 1);
        if (applyProgressLine(m_statistics, line) && m_onStatistics) {
            const FfmpegStatistics report = m_statistics;
            m_onStatistics(report);
            // The listener may have released the session.
            if (!self)
                return;
        }
    }
}

void FfmpegProcessSession::readLog()
{
    if (m_process.processChannelMode() == QProcess::MergedChannels)
        m_log += m_process.readAllStandardOutput();
    else
        m_log += m_process.readAllStandardError();
}

void FfmpegProcessSession::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_killTimer.stop();
    // What is still buffered belongs to the run.
    if (m_onStatistics) {
        QPointer<FfmpegProcessSession> self = this;
        readProgress();
        if (!self)
            return;
    }
    readLog();
    if (m_process.processChannelMode() != QProcess::MergedChannels)
        m_log += m_process.readAllStandardError();
    FfmpegResult result;
    result.returnCode = status == QProcess::NormalExit ? exitCode : -1;
    result.log = QString::fromUtf8(m_log);
    result.cancelled = m_cancelled;
    end(std::move(result));
}

void FfmpegProcessSession::onError(QProcess::ProcessError error)
{
    // A crash or a kill is followed by finished(); only a failed start ends
    // the session here.
    if (error == QProcess::FailedToStart)
        failToStart(QStringLiteral("ffmpeg could not be started: ") + m_process.errorString());
}

void FfmpegProcessSession::failToStart(const QString& why)
{
    if (m_result || !m_startError.isEmpty())
        return;
    m_startError = why;
    m_done.finish();
}

void FfmpegProcessSession::end(FfmpegResult result)
{
    if (m_result || !m_startError.isEmpty())
        return;
    m_result = std::move(result);
    m_done.finish();
}

} // namespace norvo::plugins
