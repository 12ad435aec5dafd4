// Trimming, rendering and filtering: one FFmpeg argument list each, tried
// with the encoders in turn.

#include <algorithm>

#include <QFile>

#include "norvo_ffmpeg/services/ffmpeg_media_io.h"
#include "norvo_ffmpeg/services/private/ffmpeg_work.h"
#include "platform/debug_log.h"

namespace norvo {

namespace detail {

namespace {

// A fixed quality scale instead of a bit rate: for this encoder a lower number means better
// quality and a larger file.
QStringList mpeg4()
{
    return {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
            QStringLiteral("2")};
}

} // namespace

// Callers loop over this list and go on to the next entry after a failed run. With a single entry
// each loop makes one try per encoder pass, and a further entry would serve as a fallback.
QList<QStringList> reencodeOptions()
{
    return {mpeg4()};
}

// -ss and -to stand before -i, so both are positions in the source. The streams are copied, not
// encoded, so the picture can only begin at a key frame, which may lie before `start`.
QStringList trimArguments(const QString& path, microseconds end, bool mute, microseconds start,
                          const QString& out)
{
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-ss"), seconds(start),
                          QStringLiteral("-to"), seconds(end), QStringLiteral("-i"), path,
                          QStringLiteral("-map"), QStringLiteral("0:v:0")};
    // The question mark makes the sound optional: a source without any is trimmed instead of
    // failing.
    if (!mute)
        arguments << QStringLiteral("-map") << QStringLiteral("0:a?");
    arguments << QStringLiteral("-c") << QStringLiteral("copy") << QStringLiteral("-map_metadata")
              << QStringLiteral("0") << QStringLiteral("-movflags") << QStringLiteral("+faststart")
              << out;
    return arguments;
}

// Input numbers, graph labels and maps must agree. The video is input 0, the picture input 1 when
// there is one, and the song takes the next number. The graph ends in [v] and [a], which the -map
// options below pick up, so a change to one place needs the same change in the others.
QStringList renderArguments(const RenderTry& plan)
{
    QStringList graph;
    if (plan.overlay) {
        // scale2ref sizes its first input, the picture, after its second, the video, and passes
        // the video on as [base]. The scaled picture therefore covers the frame exactly from 0:0.
        graph << QStringLiteral("[1:v][0:v]scale2ref[ov][base]")
              << QStringLiteral("[base][ov]overlay=0:0,format=yuv420p[v]");
    }
    if (plan.song) {
        // With a picture the song is input 2, without one it is input 1.
        const QString k = QString::number(plan.overlay ? 2 : 1);
        const QString volume = QString::number(plan.songVolume, 'f', 2);
        if (plan.mix) {
            // [0:a] has to exist here, so a source without sound makes this run fail; renderVideo
            // then tries again with the song alone. duration=first ends the mix with the video's
            // own sound, however long the song is.
            graph << QLatin1Char('[') + k + QStringLiteral(":a]volume=") + volume + QStringLiteral("[s]")
                  << QStringLiteral("[0:a][s]amix=inputs=2:duration=first:dropout_transition=0[a]");
        } else {
            graph << QLatin1Char('[') + k + QStringLiteral(":a]volume=") + volume + QStringLiteral("[a]");
        }
    }
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-ss"), seconds(plan.start),
                          QStringLiteral("-to"), seconds(plan.end), QStringLiteral("-i"), plan.path};
    // -loop 1 repeats the still picture without end, so the -t further down is what finishes the
    // output.
    if (plan.overlay)
        arguments << QStringLiteral("-loop") << QStringLiteral("1") << QStringLiteral("-i") << *plan.overlay;
    if (plan.song)
        arguments << QStringLiteral("-i") << *plan.song;
    if (!graph.isEmpty())
        arguments << QStringLiteral("-filter_complex") << graph.join(QLatin1Char(';'));
    arguments << QStringLiteral("-map") << (plan.overlay ? QStringLiteral("[v]") : QStringLiteral("0:v:0"));
    if (plan.song)
        arguments << QStringLiteral("-map") << QStringLiteral("[a]");
    else if (!plan.mute)
        arguments << QStringLiteral("-map") << QStringLiteral("0:a?");
    // Filtered frames have to be encoded again. Without a picture the video stream is copied and
    // `encoder` is not used.
    if (plan.overlay)
        arguments << plan.encoder;
    else
        arguments << QStringLiteral("-c:v") << QStringLiteral("copy");
    // A song has passed through the volume filter and so needs encoding, while the video's own
    // sound can be copied.
    if (plan.song)
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("192k");
    else
        arguments << QStringLiteral("-c:a") << QStringLiteral("copy");
    // A start of 2 s and an end of 5.5 s give "-t 3.500", which also cuts off a song longer than
    // the clip.
    arguments << QStringLiteral("-t") << seconds(plan.end - plan.start) << QStringLiteral("-map_metadata")
              << QStringLiteral("0") << QStringLiteral("-movflags") << QStringLiteral("+faststart")
              << plan.out;
    return arguments;
}

// `chain` must name at least one filter, because the comma is added regardless: "hflip" becomes
// "hflip,format=yuv420p".
QStringList filterArguments(const QString& path, const QString& chain, const QStringList& encoder,
                            const QString& out)
{
    return QStringList{QStringLiteral("-y"), QStringLiteral("-i"), path, QStringLiteral("-vf"),
                       chain + QStringLiteral(",format=yuv420p"), QStringLiteral("-map"),
                       QStringLiteral("0:v:0"), QStringLiteral("-map"), QStringLiteral("0:a?")} +
           encoder +
           QStringList{QStringLiteral("-c:a"), QStringLiteral("copy"), QStringLiteral("-map_metadata"),
                       QStringLiteral("0"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                       out};
}

} // namespace detail

namespace {

using detail::microseconds;

// Reports the share of `length` that FFmpeg has written.
std::function<void(qint64)> shareOf(const VideoControlPtr& control, microseconds length)
{
    // An empty function makes runFFmpeg pass on no listener, so an unknown length gives no reports
    // at all.
    if (!control || length.count() <= 0)
        return {};
    return [control, length](qint64 timeMs) {
        // Milliseconds are brought to microseconds first: 1500 ms of a 6 s length is 1500000 /
        // 6000000 = 0.25. The clamp holds a time beyond the length at 1.
        const double done = double(timeMs) * 1000.0 / double(length.count());
        control->report({QString(), std::clamp(done, 0.0, 1.0)});
    };
}

} // namespace

QCoro::Task<QString> trimVideo(QString path, microseconds end, bool mute, microseconds start,
                               VideoControlPtr control)
{
    const QString out = detail::fresh(QStringLiteral("mp4"));
    QString log;
    QCoro::Task<bool> running =
        detail::runLogged(QStringLiteral("trim video"),
                          detail::trimArguments(detail::absolute(path), end, mute, start, out), log,
                          shareOf(control, end - start), control.get());
    if (co_await std::move(running))
        co_return out;
    debugLog(QStringLiteral("trim video"), log);
    throw CameraMediaException(QStringLiteral("Could not trim the video."));
}

QCoro::Task<QString> renderVideo(QString path, microseconds end, bool keepSound, bool mute,
                                 std::optional<QByteArray> picture, std::optional<QString> song,
                                 double songVolume, microseconds start, VideoControlPtr control)
{
    // With nothing to add, the streams can be copied by a plain trim. `keepSound` has no say
    // there; `mute` alone decides about the sound.
    if (!picture && !song) {
        QCoro::Task<QString> trimming = trimVideo(std::move(path), end, mute, start, control);
        co_return co_await std::move(trimming);
    }
    std::optional<QString> overlay;
    // The overlay is ours alone: it goes whatever happens to the tries.
    const auto dropOverlay = [&overlay] {
        if (overlay)
            QFile::remove(*overlay);
    };
    try {
        if (picture) {
            // The name is stored before the bytes are written, so a write that fails halfway still
            // has its file removed by the catch below.
            overlay = detail::fresh(QStringLiteral("tga"));
            detail::writeFlushed(*overlay, *picture);
        }
        QList<bool> mixTries{false};
        // Mixing comes first, and the song alone is the second try, for a source whose sound
        // cannot be mixed.
        if (song && keepSound && !mute)
            mixTries = {true, false};
        // Without a picture the video is copied, so one empty entry lets the loop below run once
        // instead of not at all.
        const QList<QStringList> encoders =
            picture ? detail::reencodeOptions() : QList<QStringList>{QStringList()};
        for (const bool mix : mixTries) {
            for (const QStringList& encoder : encoders) {
                detail::RenderTry plan;
                plan.path = detail::absolute(path);
                plan.start = start;
                plan.end = end;
                plan.mute = mute;
                plan.overlay = overlay;
                if (song)
                    plan.song = detail::absolute(*song);
                plan.songVolume = songVolume;
                plan.mix = mix;
                plan.encoder = encoder;
                // Each try writes to its own new path, so it never meets what a failed one left
                // behind.
                plan.out = detail::fresh(QStringLiteral("mp4"));
                QString log;
                QCoro::Task<bool> running =
                    detail::runLogged(QStringLiteral("render video"), detail::renderArguments(plan),
                                      log, shareOf(control, end - start), control.get());
                if (co_await std::move(running)) {
                    QCoro::Task<QString> readying = whatsappReady(plan.out);
                    const QString result = co_await std::move(readying);
                    dropOverlay();
                    co_return result;
                }
                debugLog(QStringLiteral("render video"), log);
            }
        }
    } catch (...) {
        // Also reached by a stop or a missing FFmpeg program, both of which end the remaining
        // tries at once.
        dropOverlay();
        throw;
    }
    dropOverlay();
    throw CameraMediaException(QStringLiteral("Could not make the video."));
}

QCoro::Task<QString> filterVideo(QString path, QString chain, VideoControlPtr control,
                                 microseconds length)
{
    QString last;
    for (const QStringList& encoder : detail::reencodeOptions()) {
        const QString out = detail::fresh(QStringLiteral("mp4"));
        QString log;
        QCoro::Task<bool> running = detail::runLogged(
            QStringLiteral("filter video"),
            detail::filterArguments(detail::absolute(path), chain, encoder, out), log,
            shareOf(control, length), control.get());
        if (co_await std::move(running)) {
            QCoro::Task<QString> readying = whatsappReady(out);
            co_return co_await std::move(readying);
        }
        debugLog(QStringLiteral("filter video"), log);
        // Overwritten on each failure, so the sentence for the user carries the reason of the last
        // encoder tried.
        last = detail::lastError(log);
    }
    throw CameraMediaException(detail::withReason(QStringLiteral("Could not filter the video"), last));
}

} // namespace norvo
