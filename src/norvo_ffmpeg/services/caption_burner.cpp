// Caption burning: the video is encoded a minute at a time into a cache
// folder, each finished part marked, then the parts are joined by stream
// copy. A stopped or failed burn goes on from the first unmarked part.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QMap>

#include <norvo/services/ffmpeg_runner.h>

#include "norvo_ffmpeg/services/ffmpeg_media_io.h"
#include "norvo_ffmpeg/services/private/ffmpeg_work.h"
#include "norvo_media/services/caption_picture.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/file_system_error.h"

#include <sys/stat.h>

namespace norvo {

namespace detail {

using namespace std::chrono_literals;

QStringList encoderArguments(const QString& name)
{
    if (name == QLatin1String("mediacodec"))
        return {QStringLiteral("-c:v"), QStringLiteral("h264_mediacodec"), QStringLiteral("-b:v"), QStringLiteral("8M")};
    if (name == QLatin1String("videotoolbox"))
        return {QStringLiteral("-c:v"), QStringLiteral("h264_videotoolbox"), QStringLiteral("-b:v"), QStringLiteral("8M")};
    if (name == QLatin1String("mpeg4"))
        return {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("2")};
    return {};
}

QString captionCacheKey(const QString& path, qint64 size, qint64 modifiedMs, int top,
                        const QList<TimedWords>& lines)
{
    QStringList values{path, QString::number(size), QString::number(modifiedMs), QString::number(top),
                       QString::number(kPartLength.count() / 1000)};
    for (const TimedWords& line : lines) {
        values << QString::number(line.start.count() / 1000) + QLatin1Char('-') +
                      QString::number(line.end.count() / 1000) + QLatin1Char('-') + line.text;
    }
    return values.join(QLatin1Char('|'));
}

QList<TimedWords> usableLines(QList<TimedWords> lines)
{
    lines.removeIf([](const TimedWords& line) {
        return line.text.trimmed().isEmpty() || line.end <= line.start;
    });
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TimedWords& a, const TimedWords& b) { return a.start < b.start; });
    return lines;
}

QList<TimedWords> partLines(const QList<TimedWords>& lines, microseconds partStart,
                            microseconds partEnd)
{
    QList<TimedWords> inside;
    for (const TimedWords& line : lines) {
        if (line.end <= partStart || line.start >= partEnd)
            continue;
        inside.append({std::max(line.start, partStart) - partStart,
                       std::min(line.end, partEnd) - partStart, line.text});
    }
    return inside;
}

QList<PictureEntry> pictureEntries(const QList<TimedWords>& lines)
{
    QList<PictureEntry> entries;
    microseconds cursor{0};
    for (qsizetype j = 0; j < lines.size(); ++j) {
        const microseconds s = std::max(lines[j].start, cursor);
        if (s >= lines[j].end)
            continue;
        if (cursor < s)
            entries.append({-1, s - cursor});
        entries.append({int(j), lines[j].end - s});
        cursor = lines[j].end;
    }
    // The overlay input must outlast the part: the last picture of a concat
    // list is shown for no time unless it is repeated.
    entries.append({-1, 1s});
    entries.append({-1, std::nullopt});
    return entries;
}

QString concatEntry(const QString& path)
{
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        throw CameraMediaException(
            QStringLiteral("Could not add the captions: the work folder's path holds a line break."));
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("file '") + quoted + QLatin1Char('\'');
}

QString concatDuration(microseconds duration)
{
    return QStringLiteral("duration ") + seconds(duration);
}

QStringList partArguments(const QString& path, microseconds partStart, microseconds partLength,
                          const std::optional<QString>& listFile, int top,
                          const EncoderOption& option, const QString& partPath)
{
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-ss"), seconds(partStart),
                          QStringLiteral("-t"), seconds(partLength)};
    // No hardware decoder is known on this system (the source's codec is not
    // looked up), so "hw" never names one.
    arguments << QStringLiteral("-i") << path;
    if (listFile) {
        arguments << QStringLiteral("-f") << QStringLiteral("concat") << QStringLiteral("-safe")
                  << QStringLiteral("0") << QStringLiteral("-i") << *listFile
                  << QStringLiteral("-filter_complex")
                  << QStringLiteral("[1:v]format=rgba[c];[0:v][c]overlay=0:") + QString::number(top) +
                         QStringLiteral(":eof_action=pass,format=yuv420p[out]");
    } else {
        arguments << QStringLiteral("-filter_complex") << QStringLiteral("[0:v]format=yuv420p[out]");
    }
    arguments << QStringLiteral("-map") << QStringLiteral("[out]") << QStringLiteral("-an")
              << encoderArguments(option.name) << QStringLiteral("-t") << seconds(partLength)
              << partPath;
    return arguments;
}

QStringList joinArguments(const QString& partsList, const QString& path, const QString& out)
{
    return {QStringLiteral("-y"),     QStringLiteral("-f"),         QStringLiteral("concat"),
            QStringLiteral("-safe"),  QStringLiteral("0"),          QStringLiteral("-i"),
            partsList,                QStringLiteral("-i"),         path,
            QStringLiteral("-map"),   QStringLiteral("0:v"),        QStringLiteral("-map"),
            QStringLiteral("1:a?"),   QStringLiteral("-c"),         QStringLiteral("copy"),
            QStringLiteral("-map_metadata"), QStringLiteral("1"),   QStringLiteral("-movflags"),
            QStringLiteral("+faststart"), out};
}

QString captionStatus(int part, int count, const QList<microseconds>& partTimes)
{
    if (count <= 1)
        return QStringLiteral("Adding captions");
    QString status = QStringLiteral("Adding captions: minute %1 of %2").arg(part + 1).arg(count);
    if (partTimes.isEmpty())
        return status;
    const qsizetype recent = std::min<qsizetype>(3, partTimes.size());
    microseconds sum{0};
    for (qsizetype k = partTimes.size() - recent; k < partTimes.size(); ++k)
        sum += partTimes[k];
    const microseconds left = sum / recent * (count - part);
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(left).count();
    if (minutes > 0)
        status += QStringLiteral(" · about %1 min left").arg(minutes + 1);
    else
        status += QStringLiteral(" · about a minute left");
    return status;
}

} // namespace detail

namespace {

using namespace std::chrono_literals;
using detail::microseconds;

const QString kNoCaptions = QStringLiteral("There are no captions to add.");
const QString kNoLength = QStringLiteral("Could not read how long the video is.");
const QString kNoSize = QStringLiteral("Could not read the video size.");
const QString kPartFailed = QStringLiteral("Could not add the captions");
const QString kJoinFailed = QStringLiteral("Could not put the video together");

/** @brief How long the picture of a file lasts, and one frame of it. */
struct PictureLength
{
    microseconds length{0};
    microseconds frame{0};
};

microseconds secondsText(const QVariant& value, bool* ok)
{
    const double secs = value.toString().toDouble(ok);
    return microseconds(std::llround(secs * 1e6));
}

// The first video stream's own length (the container's length counts the
// sound too), else the container's.
std::optional<PictureLength> pictureLengthOf(const MediaInfo& info)
{
    const MediaStream* video = info.firstVideo();
    if (!video)
        return std::nullopt;
    PictureLength found;
    bool ok = false;
    found.length = secondsText(video->properties.value(QStringLiteral("duration")), &ok);
    if (!ok)
        found.length = secondsText(info.format.value(QStringLiteral("duration")), &ok);
    if (!ok)
        return std::nullopt;
    const QStringList rate =
        video->properties.value(QStringLiteral("avg_frame_rate")).toString().split(QLatin1Char('/'));
    if (rate.size() == 2 && rate[0].toDouble() > 0 && rate[1].toDouble() > 0)
        found.frame = microseconds(std::llround(1e6 * rate[1].toDouble() / rate[0].toDouble()));
    return found;
}

// FFmpeg can end a run well and still write less than asked (a list entry
// it could not open is skipped), so every part and the join are measured.
QCoro::Task<std::optional<PictureLength>> pictureLength(QString path)
{
    try {
        QCoro::Task<MediaInfo> probing = detail::runner().probe(path);
        const MediaInfo info = co_await std::move(probing);
        co_return pictureLengthOf(info);
    } catch (const std::exception&) {
        // Whoever asked turns "unknown" into its own failure.
        co_return std::nullopt;
    }
}

// Short by more than a frame, or by more than a tenth of a second for a
// slow picture.
QString shortfall(const QString& what, const std::optional<PictureLength>& made,
                  microseconds expected)
{
    if (!made)
        return what + QStringLiteral(" could not be read back");
    const microseconds slack = std::max<microseconds>(100ms, made->frame);
    if (made->length + slack >= expected)
        return {};
    return what + QStringLiteral(" is ") + detail::seconds(made->length) +
           QStringLiteral(" s long instead of ") + detail::seconds(expected) + QStringLiteral(" s");
}

QString readTrimmed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

/** @brief Size and last change of the source, for the cache folder's name. */
struct SourceStamp
{
    qint64 size = 0;
    qint64 modifiedMs = 0;
};

SourceStamp stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        const int code = errno;
        throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)), path, code);
    }
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
}

QString partName(int i)
{
    return QStringLiteral("/part-%1.mp4").arg(i, 4, 10, QLatin1Char('0'));
}

/** @brief What every part of one burn shares, and what the parts tell each other. */
struct PartWork
{
    QString path;
    QString folder;
    QString blank;
    QList<TimedWords> lines;
    CaptionDrawer picture;
    VideoControlPtr control;
    QList<detail::EncoderOption> options;
    int top = 0;
    microseconds length{0};
    microseconds pictureEnd{0};
    int count = 0;

    QString rememberedEncoder;
    QString rememberedMode;
    QMap<int, microseconds> madeLengths;
    QList<microseconds> partTimes;
    // Picture time written so far, by part (a finished part: all of it).
    QMap<int, microseconds> written;
    QString status;
    // The parts now encoded side by side, and when the last of the burn's
    // parts ended (or the pair began): a part's time for the estimate is the
    // wall-clock time the burn spent on it.
    QList<int> queue;
    QList<int> inFlight;
    bool failed = false;
    qint64 lastMark = 0;

    void report() const
    {
        if (!control)
            return;
        microseconds done{0};
        for (const microseconds& part : written)
            done += part;
        control->report({status, double(done.count()) / double(length.count())});
    }
};

/** @brief How a part ended: nothing, or the failure to raise once the part beside it is done too. */
struct PartOutcome
{
    std::exception_ptr failure;
};

// Makes part `i`: its pictures and list, then the encoder options in turn.
// The failure, if any, is handed back rather than thrown, so that the part
// beside it is still waited for.
QCoro::Task<PartOutcome> makePart(PartWork& work, int i)
{
    const QString partPath = work.folder + partName(i);
    const QString okPath = partPath + QStringLiteral(".ok");
    const microseconds partStart = detail::kPartLength * i;
    const microseconds partEnd = std::min(partStart + detail::kPartLength, work.length);
    const microseconds partLength = partEnd - partStart;
    const qint64 began = Clock::nowMicros();
    PartWork* shared = &work;
    std::function<void(qint64)> onTime = [shared, i, partLength](qint64 timeMs) {
        shared->written.insert(i, std::min(microseconds(timeMs * 1000), partLength));
        shared->report();
    };

    QStringList temporary;
    std::exception_ptr failure;
    try {
        const QList<TimedWords> inside = detail::partLines(work.lines, partStart, partEnd);
        std::optional<QString> listFile;
        if (!inside.isEmpty()) {
            QStringList list;
            for (const detail::PictureEntry& entry : detail::pictureEntries(inside)) {
                QString file = work.blank;
                if (entry.line >= 0) {
                    file = work.folder + QStringLiteral("/p%1-%2.tga").arg(i).arg(entry.line);
                    temporary.append(file);
                    QCoro::Task<QByteArray> drawing = work.picture(inside[entry.line].text);
                    detail::writeFlushed(file, co_await std::move(drawing));
                }
                list.append(detail::concatEntry(file));
                if (entry.duration)
                    list.append(detail::concatDuration(*entry.duration));
            }
            listFile = work.folder + QStringLiteral("/p%1.txt").arg(i);
            temporary.append(*listFile);
            detail::writeFlushed(*listFile, (list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }

        bool made = false;
        QString last;
        const microseconds expected = std::max(microseconds(0), std::min(partEnd, work.pictureEnd) - partStart);
        for (const detail::EncoderOption& option : work.options) {
            QString log;
            QCoro::Task<bool> running = detail::runLogged(
                QStringLiteral("caption video part %1 (%2, %3)").arg(i).arg(option.name, option.read),
                detail::partArguments(work.path, partStart, partLength, listFile, work.top, option, partPath), log,
                onTime, work.control.get());
            if (co_await std::move(running)) {
                QCoro::Task<std::optional<PictureLength>> checking = pictureLength(partPath);
                const std::optional<PictureLength> measured = co_await std::move(checking);
                const QString wrong = shortfall(partPath.mid(work.folder.size() + 1), measured, expected);
                if (wrong.isEmpty()) {
                    work.madeLengths.insert(i, measured->length);
                    if (work.rememberedEncoder.isEmpty()) {
                        detail::writeFlushed(work.folder + QStringLiteral("/encoder.txt"), option.name.toUtf8());
                        work.rememberedEncoder = option.name;
                    }
                    if (work.rememberedMode.isEmpty()) {
                        detail::writeFlushed(work.folder + QStringLiteral("/decoder.txt"), option.read.toUtf8());
                        work.rememberedMode = option.read;
                    }
                    made = true;
                    break;
                }
                log += wrong;
            }
            debugLog(QStringLiteral("caption video part %1 (%2, %3)").arg(i).arg(option.name, option.read), log);
            last = detail::lastError(log);
        }
        if (!made)
            throw CameraMediaException(detail::withReason(kPartFailed, last));

        detail::writeFlushed(okPath, QByteArrayLiteral("ok"));
        work.written.insert(i, partLength);
        const qint64 now = Clock::nowMicros();
        work.partTimes.append(microseconds(now - work.lastMark));
        work.lastMark = now;
        // The status names the first part not yet done.
        QList<int> waiting = work.inFlight + work.queue;
        waiting.removeAll(i);
        if (!waiting.isEmpty()) {
            work.status = detail::captionStatus(*std::min_element(waiting.cbegin(), waiting.cend()), work.count,
                                                work.partTimes);
            work.report();
        }
        const microseconds took(now - began);
        debugLog(QStringLiteral("caption video"),
                 QStringLiteral("minute %1 of %2 took %3s (%4, %5 reading)")
                     .arg(i + 1)
                     .arg(work.count)
                     .arg(std::chrono::duration_cast<std::chrono::seconds>(took).count())
                     .arg(work.rememberedEncoder,
                          work.rememberedMode.isEmpty() ? QStringLiteral("?") : work.rememberedMode));
    } catch (...) {
        failure = std::current_exception();
    }
    // Whether the part was made or not, its pictures and list are done with.
    for (const QString& file : temporary)
        QFile::remove(file);
    co_return PartOutcome{failure};
}

// Takes parts off the queue one after another until it is empty or a part
// failed somewhere.
QCoro::Task<PartOutcome> runLane(PartWork& work)
{
    while (!work.failed && !work.queue.isEmpty()) {
        const int i = work.queue.takeFirst();
        work.inFlight.append(i);
        QCoro::Task<PartOutcome> making = makePart(work, i);
        const PartOutcome outcome = co_await std::move(making);
        work.inFlight.removeAll(i);
        if (outcome.failure) {
            work.failed = true;
            co_return outcome;
        }
    }
    co_return PartOutcome{};
}

} // namespace

QCoro::Task<QString> captionVideo(QString path, QList<TimedWords> lines, CaptionDrawer picture,
                                  int top, VideoControlPtr control)
{
    path = detail::absolute(path);
    lines = detail::usableLines(std::move(lines));
    if (lines.isEmpty())
        throw CameraMediaException(kNoCaptions);
    // videoLength's reading, with the picture's own length from the same
    // probe: each probe costs a program start.
    std::optional<MediaInfo> source;
    try {
        QCoro::Task<MediaInfo> probing = detail::runner().probe(path);
        source = co_await std::move(probing);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("video length"), QString::fromUtf8(e.what()));
    }
    const std::optional<std::chrono::milliseconds> lengthMs =
        source ? detail::lengthOf(*source) : std::nullopt;
    if (!lengthMs || lengthMs->count() <= 0)
        throw CameraMediaException(kNoLength);
    const microseconds length = *lengthMs;
    // The picture may end before the sound; a part cannot hold more picture
    // than the source has.
    const std::optional<PictureLength> sourcePicture = pictureLengthOf(*source);
    const microseconds pictureEnd = sourcePicture ? std::min(sourcePicture->length, length) : length;

    const SourceStamp stamp = stampOf(path);
    const QString folder = cameraWorkFolder() + QStringLiteral("/captions-") +
                           detail::fingerprint(detail::captionCacheKey(path, stamp.size, stamp.modifiedMs,
                                                                       top, lines));
    errno = 0;
    if (!QDir().mkpath(folder)) {
        const int code = errno ? errno : EACCES;
        throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)), folder, code);
    }
    const qint64 partMs = detail::kPartLength.count() / 1000;
    const int count = int((lengthMs->count() + partMs - 1) / partMs);

    const QString encoderFile = folder + QStringLiteral("/encoder.txt");
    const QString decoderFile = folder + QStringLiteral("/decoder.txt");
    QString rememberedEncoder = readTrimmed(encoderFile);
    if (detail::encoderArguments(rememberedEncoder).isEmpty())
        rememberedEncoder.clear();
    QString rememberedMode = readTrimmed(decoderFile);
    // No hardware decoder is known here, so a remembered "hw" cannot be used.
    if (rememberedMode != QLatin1String("sw"))
        rememberedMode.clear();
    const QStringList encoders =
        rememberedEncoder.isEmpty() ? QStringList{QStringLiteral("mpeg4")} : QStringList{rememberedEncoder};
    const QStringList modes{QStringLiteral("sw")};
    QList<detail::EncoderOption> options;
    for (const QString& name : encoders) {
        for (const QString& read : modes)
            options.append({name, read});
    }

    const QString blank = folder + QStringLiteral("/blank.tga");
    if (!QFile::exists(blank)) {
        QCoro::Task<QByteArray> drawing = picture(QString());
        detail::writeFlushed(blank, co_await std::move(drawing));
    }

    QStringList partPaths;
    QList<int> unfinished;
    for (int i = 0; i < count; ++i) {
        const QString partPath = folder + partName(i);
        partPaths.append(partPath);
        if (!(QFile::exists(partPath + QStringLiteral(".ok")) && QFile::exists(partPath)))
            unfinished.append(i);
    }

    PartWork work;
    work.path = path;
    work.folder = folder;
    work.blank = blank;
    work.lines = lines;
    work.picture = picture;
    work.control = control;
    work.options = options;
    work.top = top;
    work.length = length;
    work.pictureEnd = pictureEnd;
    work.count = count;
    work.rememberedEncoder = rememberedEncoder;
    work.rememberedMode = rememberedMode;
    for (int i = 0; i < count; ++i) {
        if (!unfinished.contains(i))
            work.written.insert(i, std::min(length, detail::kPartLength * (i + 1)) - detail::kPartLength * i);
    }
    // Two parts at a time: one FFmpeg run keeps this machine's two cores
    // only about 70 % busy, two keep them full; measured, two parts side by
    // side take about 0.8 of the time of the same two one after the other.
    // Two lanes take the next unfinished part as soon as they are free, so a
    // stop or a failure loses at most the two parts then running; every part
    // finished before stays marked.
    work.queue = unfinished;
    work.lastMark = Clock::nowMicros();
    if (!unfinished.isEmpty()) {
        work.status = detail::captionStatus(unfinished.first(), count, work.partTimes);
        work.report();
    }
    QCoro::Task<PartOutcome> laneA = runLane(work);
    QCoro::Task<PartOutcome> laneB = runLane(work);
    // Each lane hands its failure back, so both are always waited for.
    const std::exception_ptr failedA = (co_await std::move(laneA)).failure;
    const std::exception_ptr failedB = (co_await std::move(laneB)).failure;
    if (failedA)
        std::rethrow_exception(failedA);
    if (failedB)
        std::rethrow_exception(failedB);
    rememberedEncoder = work.rememberedEncoder;
    const QMap<int, microseconds>& madeLengths = work.madeLengths;

    const QString partsList = folder + QStringLiteral("/parts.txt");
    QStringList entries;
    for (const QString& part : partPaths)
        entries.append(detail::concatEntry(part));
    detail::writeFlushed(partsList, (entries.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());

    // What the joined picture must add up to: the parts as they are on disk,
    // including those of earlier attempts.
    microseconds expected{0};
    for (int i = 0; i < count; ++i) {
        if (madeLengths.contains(i)) {
            expected += madeLengths.value(i);
            continue;
        }
        QCoro::Task<std::optional<PictureLength>> checking = pictureLength(partPaths[i]);
        const std::optional<PictureLength> made = co_await std::move(checking);
        const microseconds partStart = detail::kPartLength * i;
        expected += made ? made->length
                         : std::max(microseconds(0), std::min(partStart + detail::kPartLength, pictureEnd) - partStart);
    }

    const QString out = detail::fresh(QStringLiteral("mp4"));
    QString log;
    QCoro::Task<bool> joining = detail::runLogged(QStringLiteral("caption video join"),
                                                  detail::joinArguments(partsList, path, out), log, {},
                                                  control.get());
    if (co_await std::move(joining)) {
        QCoro::Task<std::optional<PictureLength>> checking = pictureLength(out);
        const QString wrong = shortfall(QStringLiteral("the joined video"), co_await std::move(checking), expected);
        if (wrong.isEmpty()) {
            QCoro::Task<QString> readying = whatsappReady(out);
            const QString result = co_await std::move(readying);
            QDir(folder).removeRecursively();
            co_return result;
        }
        log += wrong;
        // Never handed back, so never taken for a result.
        QFile::remove(out);
    }
    debugLog(QStringLiteral("caption video join"), log);
    throw CameraMediaException(detail::withReason(kJoinFailed, detail::lastError(log)));
}

QCoro::Task<QString> burnCaptions(QString path, QList<TimedWords> lines, microseconds start,
                                  microseconds end, VideoControlPtr control)
{
    QList<TimedWords> kept;
    for (const TimedWords& line : lines) {
        const microseconds from = std::max(line.start, start);
        const microseconds to = std::min(line.end, end);
        if (from >= to || line.text.trimmed().isEmpty())
            continue;
        kept.append({from - start, to - start, line.text});
    }
    if (kept.isEmpty())
        co_return path;
    QCoro::Task<std::optional<QSize>> sizing = videoDisplaySize(path);
    const std::optional<QSize> size = co_await std::move(sizing);
    if (!size)
        throw CameraMediaException(kNoSize);
    const int width = size->width();
    const int height = size->height();
    const CaptionDrawer drawer = [width, height](QString text) {
        return captionPicture(std::move(text), width, height);
    };
    QCoro::Task<QString> burning =
        captionVideo(std::move(path), std::move(kept), drawer, captionStripTop(width, height),
                     std::move(control));
    co_return co_await std::move(burning);
}

} // namespace norvo
