/*
 * Carries the shared ground of the video operations: a stop switch with progress reports, awaited
 * FFmpeg runs, probes of length and display size, and helpers for paths, times and log lines. An
 * operation takes an output path from fresh(), builds its arguments and awaits runLogged(), which
 * wraps runFFmpeg(). The latter attaches its session to the VideoControl while it runs, so that
 * stop() can reach it, and detaches it before the session is destroyed. A failed run comes back as
 * false with its log, while a stop or a missing runner arrives as an exception.
 */
#include "norvo_ffmpeg/services/ffmpeg_media_io.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>

#include <norvo/services/ffmpeg_runner.h>
#include <norvo/services/service_registry.h>

#include "norvo_ffmpeg/services/private/ffmpeg_work.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/file_system_error.h"


namespace norvo {

VideoStopped::VideoStopped()
    : CameraMediaException(QStringLiteral("Stopped before the video was finished."))
{
}

VideoControl::VideoControl(Listener onProgress) : m_onProgress(std::move(onProgress)) {}

void VideoControl::stop()
{
    // Set before the cancels, so that a run ending because of them finds isStopped() true and
    // raises VideoStopped instead of passing for a failed encode.
    m_stopped = true;
    // A cancelled run detaches itself when it ends: cancel a copy of the list.
    const QList<FfmpegSession*> running = m_sessions;
    for (FfmpegSession* session : running)
        session->cancel();
}

void VideoControl::report(const VideoProgress& progress) const
{
    // Reports that arrive after a stop are dropped, so the listener hears nothing more from a run
    // that is winding down.
    if (m_onProgress && !m_stopped)
        m_onProgress(progress);
}

void VideoControl::detach(FfmpegSession* session)
{
    m_sessions.removeAll(session);
}

namespace detail {

namespace {

[[noreturn]] void failOn(const QString& path, int code)
{
    throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)), path, code);
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

FfmpegRunner& runner()
{
    FfmpegRunner* found = ServiceRegistry::instance().get<FfmpegRunner>();
    if (!found)
        throw std::runtime_error("no FFmpeg runner is registered");
    return *found;
}

QString fresh(const QString& extension)
{
    // Names made within the same millisecond differ by this number alone.
    static std::atomic<quint64> sequence{0};
    const QString folder = cameraWorkFolder();
    // mkpath() tells only success or failure, so errno is cleared first to keep an older error
    // from being named as the cause; EACCES fills in when none was set.
    errno = 0;
    if (!QDir().mkpath(folder))
        failOn(folder, errno ? errno : EACCES);
    // A clock of 1700000000123456 µs and sequence 4 give "1700000000123-4.mp4". Only the name is
    // made here, not the file.
    return folder % QLatin1Char('/') % QString::number(Clock::nowMicros() / 1000) %
           QLatin1Char('-') % QString::number(sequence++) % QLatin1Char('.') % extension;
}

// `log` and `control` are used again after the await, so the caller must keep both alive until the
// task ends.
QCoro::Task<bool> runFFmpeg(QStringList arguments, QString& log,
                            std::function<void(qint64 timeMs)> onTime, VideoControl* control)
{
    if (control && control->isStopped())
        throw VideoStopped();
    FfmpegRunner::StatisticsListener listener;
    if (onTime) {
        listener = [onTime](const FfmpegStatistics& statistics) {
            if (statistics.timeMs >= 0)
                onTime(statistics.timeMs);
        };
    }
    std::unique_ptr<FfmpegSession> session = runner().start(arguments, std::move(listener));
    if (control) {
        // The control keeps a bare pointer to a session this coroutine owns, so both ways out of
        // the await below detach it first.
        control->attach(session.get());
        // A stop may come while this run was being started (from the run
        // beside it): it must not go on unstopped.
        if (control->isStopped())
            session->cancel();
    }
    FfmpegResult result;
    try {
        QCoro::Task<FfmpegResult> ended = session->finished();
        result = co_await std::move(ended);
    } catch (...) {
        if (control)
            control->detach(session.get());
        throw;
    }
    if (control) {
        control->detach(session.get());
        // Looked at before the result: a run that succeeded just as the stop came still ends as
        // VideoStopped.
        if (control->isStopped())
            throw VideoStopped();
    }
    if (result.succeeded())
        co_return true;
    log += result.log;
    co_return false;
}

QCoro::Task<bool> runLogged(QString prefix, QStringList arguments, QString& log,
                            std::function<void(qint64 timeMs)> onTime, VideoControl* control)
{
    try {
        QCoro::Task<bool> running = runFFmpeg(std::move(arguments), log, std::move(onTime), control);
        co_return co_await std::move(running);
    } catch (const CameraMediaException&) {
        // VideoStopped is one of these, so a stop passes through without a line in the debug log.
        throw;
    } catch (const std::exception& e) {
        debugLog(prefix, QString::fromUtf8(e.what()));
        throw;
    }
}

// Searches from the end, since the last telling line wins: "a.mp4: Invalid argument" followed by
// "frame=0" gives the first of the two. Without a telling word the last non-blank line is
// returned.
QString lastError(const QString& log)
{
    static const char* const kTelling[] = {"error", "invalid", "not found", "cannot", "failed"};
    QStringList lines;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString lower = lines[i].toLower();
        for (const char* word : kTelling) {
            if (!lower.contains(QLatin1String(word)))
                continue;
            if (lines[i].size() > 200)
                return lines[i].left(200) + QStringLiteral("…");
            return lines[i];
        }
    }
    return lines.isEmpty() ? QString() : lines.last();
}

std::optional<std::chrono::milliseconds> lengthOf(const MediaInfo& info)
{
    bool ok = false;
    const double secs = info.format.value(QStringLiteral("duration")).toString().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // "12.3456" becomes 12345.6 and is rounded to 12346 ms.
    return std::chrono::milliseconds(std::llround(secs * 1000.0));
}

QString withReason(const QString& sentence, const QString& answer)
{
    if (answer.isEmpty())
        return sentence + QLatin1Char('.');
    return sentence + QStringLiteral(": ") + answer;
}

QString fingerprint(const QString& text)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (const char byte : text.toUtf8()) {
        // The cast keeps a byte above 127 from being sign-extended, which would flip the upper 56
        // bits of the hash as well. The multiplication wraps at 64 bits, as the hash expects.
        h ^= static_cast<unsigned char>(byte);
        h *= 0x100000001b3ULL;
    }
    // Read as a signed number: the top bit gives a minus and the magnitude.
    if (h >> 63)
        return QLatin1Char('-') + QString::number(~h + 1, 16);
    return QString::number(h, 16);
}

int rotationOf(const QVariantMap& properties)
{
    const QVariant tags = properties.value(QStringLiteral("tags"));
    if (tags.typeId() == QMetaType::QVariantMap) {
        bool ok = false;
        const int degrees =
            tags.toMap().value(QStringLiteral("rotate")).toString().toInt(&ok);
        // A readable tag wins even when it says 0; the side data is then not looked at. The sign
        // is dropped, so -90 and 90 both give 90.
        if (ok)
            return std::abs(degrees);
    }
    const QVariant sideData = properties.value(QStringLiteral("side_data_list"));
    if (sideData.typeId() == QMetaType::QVariantList) {
        for (const QVariant& entry : sideData.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariant rotation = entry.toMap().value(QStringLiteral("rotation"));
            if (isNumber(rotation))
                return std::abs(static_cast<int>(std::lround(rotation.toDouble())));
        }
    }
    return 0;
}

QString seconds(microseconds time)
{
    // The division cuts off the microseconds instead of rounding: 61250999 µs gives "61.250".
    const qint64 ms = time.count() / 1000;
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 3);
}

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

void writeFlushed(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failOn(path, errno ? errno : EACCES);
    // FFmpeg reads it from another process right after, through the same
    // page cache: handing the bytes to the system is enough, and a full disk
    // shows itself here. No sync to the disk: these are work files that a
    // new attempt makes again, and a part lost to a crash is caught by the
    // length check of the join.
    if (file.write(bytes) != bytes.size() || !file.flush())
        failOn(path, errno ? errno : EIO);
    file.close();
}

} // namespace detail

QCoro::Task<std::optional<std::chrono::milliseconds>> videoLength(QString path)
{
    try {
        QCoro::Task<MediaInfo> probing = detail::runner().probe(detail::absolute(path));
        const MediaInfo info = co_await std::move(probing);
        co_return detail::lengthOf(info);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("video length"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QSize>> videoDisplaySize(QString path)
{
    try {
        QCoro::Task<MediaInfo> probing = detail::runner().probe(detail::absolute(path));
        const MediaInfo info = co_await std::move(probing);
        const MediaStream* video = info.firstVideo();
        if (!video || video->width <= 0 || video->height <= 0)
            co_return std::nullopt;
        // 90 and 270 leave a remainder of 90 and swap the sides, so 1920x1080 is shown as
        // 1080x1920; 0 and 180 leave none and keep them.
        if (detail::rotationOf(video->properties) % 180 != 0)
            co_return QSize(video->height, video->width);
        co_return QSize(video->width, video->height);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("video size"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<QString> whatsappReady(QString path)
{
    // The mpeg4 encoder's video in an MP4 with the index in front already plays
    // everywhere it is shared to.
    co_return path;
}

} // namespace norvo
