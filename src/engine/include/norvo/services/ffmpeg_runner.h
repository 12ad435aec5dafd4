#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

#include <QCoroTask>

namespace norvo {

/** @brief One running-statistics report of an FFmpeg run; a field is -1 while FFmpeg has none. */
struct FfmpegStatistics
{
    // Media time written to the output so far.
    qint64 timeMs = -1;
    qint64 sizeBytes = -1;
    qint64 frame = -1;
    double fps = -1;
    double bitrateKbps = -1;
    // Encoding speed as a multiple of real time.
    double speed = -1;
};

/** @brief How a finished FFmpeg run ended. */
struct FfmpegResult
{
    // The program's exit code; 0 is success. -1 when it crashed or was
    // stopped by a signal.
    int returnCode = -1;
    // Everything the program wrote to its log, as one text. The running
    // statistics updates are left out (they go to the statistics
    // listener); the closing summary line stays.
    QString log;
    bool cancelled = false;

    bool succeeded() const { return returnCode == 0 && !cancelled; }
};

/** @brief One FFmpeg run, started by FfmpegRunner::start. Releasing it stops the run. */
class FfmpegSession
{
public:
    virtual ~FfmpegSession() = default;

    // Completes when the run ended (on its own or cancelled). May be awaited
    // more than once; after the end it completes at once.
    // Failures of the running layer itself (the program could not be
    // started) are thrown as std::runtime_error, a plain standard type so
    // that it is caught across library boundaries.
    virtual QCoro::Task<FfmpegResult> finished() = 0;
    // Asks the run to stop; finished() then reports cancelled.
    virtual void cancel() = 0;
    virtual bool isRunning() const = 0;
    // The outcome once the run ended, else none.
    virtual std::optional<FfmpegResult> result() const = 0;
};

/** @brief One stream of a probed file. */
struct MediaStream
{
    // "video", "audio", "subtitle", "data"...
    QString type;
    // Coded size; 0 when the stream has none.
    int width = 0;
    int height = 0;
    // Degrees the picture is to be turned for display, from a "rotate" tag
    // or the display matrix side data; never negative.
    int rotation = 0;
    // Degrees clockwise (0, 90, 180 or 270) that a "rotate" tag asks for when
    // the stream has no display matrix. Decoders (ffmpeg's auto-rotation, the
    // video player) turn a picture by its display matrix themselves but ignore
    // the tag, so this is the turn left to whoever shows the picture; with a
    // display matrix it is 0, as turning again would turn twice.
    int tagTurn = 0;
    // Everything the prober said about the stream, as read from its JSON.
    QVariantMap properties;
};

/** @brief What the prober said about a media file. */
struct MediaInfo
{
    // The format section as read from the prober's JSON ("duration" is a
    // text holding seconds, "format_name", "size"...).
    QVariantMap format;
    QList<MediaStream> streams;

    // The format's duration rounded to whole milliseconds, when it has one.
    std::optional<qint64> durationMs() const
    {
        bool ok = false;
        const double seconds = format.value(QStringLiteral("duration")).toString().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return qRound64(seconds * 1000.0);
    }

    // The first video stream, or null.
    const MediaStream* firstVideo() const
    {
        for (const MediaStream& stream : streams) {
            if (stream.type == QLatin1String("video"))
                return &stream;
        }
        return nullptr;
    }
};

/** @brief Runs the FFmpeg and FFprobe programs with argument lists, never through a shell. */
class FfmpegRunner
{
public:
    static constexpr const char* kServiceName = "norvo.ffmpeg_runner/1";

    using StatisticsListener = std::function<void(const FfmpegStatistics&)>;

    virtual ~FfmpegRunner() = default;

    // Starts `ffmpeg` with the arguments (not including the program name).
    // With a listener, the run reports its statistics about twice a second
    // on the UI thread; the arguments must then not write media to standard
    // output, which carries the reports.
    virtual std::unique_ptr<FfmpegSession> start(const QStringList& arguments,
                                                 StatisticsListener onStatistics = {}) = 0;

    // Runs `ffprobe` on the file. Throws std::runtime_error with the
    // prober's own error line when the file cannot be read as media.
    virtual QCoro::Task<MediaInfo> probe(QString path) = 0;

    // The tag turn (see MediaStream::tagTurn) of the file's first video
    // stream; 0 when there is none or the file cannot be probed, which leaves
    // the picture as it decodes.
    QCoro::Task<int> tagTurnOf(QString path)
    {
        try {
            QCoro::Task<MediaInfo> probing = probe(std::move(path));
            const MediaInfo info = co_await std::move(probing);
            const MediaStream* video = info.firstVideo();
            co_return video ? video->tagTurn : 0;
        } catch (const std::exception&) {
            // Whoever decodes the file reports what is wrong with it.
            co_return 0;
        }
    }

    // Starts a run and waits for its end.
    QCoro::Task<FfmpegResult> run(QStringList arguments, StatisticsListener onStatistics = {})
    {
        std::unique_ptr<FfmpegSession> session = start(arguments, std::move(onStatistics));
        auto ended = session->finished();
        co_return co_await std::move(ended);
    }
};

} // namespace norvo
