#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

#include <QCoroTask>

#include "norvo_media/services/timed_words.h"

namespace norvo {

class FfmpegRunner;
class VideoControl;
struct MediaInfo;

// The shared ground of the video operations: paths, runs, error lines,
// argument lists. Pure where it can be, so the lists are testable without
// running anything.
namespace detail {

using std::chrono::microseconds;

// The registered runner; std::runtime_error when no plug-in provided one.
FfmpegRunner& runner();

// A new path in the camera work folder: milliseconds since the epoch, "-",
// a sequence number of the process, "." and the extension. Makes the folder;
// FileSystemError when it cannot.
QString fresh(const QString& extension);

// True when the run ended with code 0; otherwise appends its log to `log`.
// `onTime` hears the media time written so far. A stopped control raises
// VideoStopped; errors of the running layer itself (std::runtime_error) go on.
QCoro::Task<bool> runFFmpeg(QStringList arguments, QString& log,
                            std::function<void(qint64 timeMs)> onTime = {},
                            VideoControl* control = nullptr);

// runFFmpeg for an operation: a failure of the running layer itself (no
// ffmpeg program) is written to the debug log under `prefix` before it goes on.
QCoro::Task<bool> runLogged(QString prefix, QStringList arguments, QString& log,
                            std::function<void(qint64 timeMs)> onTime = {},
                            VideoControl* control = nullptr);

// The format's "duration" in whole milliseconds (halves away from zero);
// none when it is missing or not a number.
std::optional<std::chrono::milliseconds> lengthOf(const MediaInfo& info);

// The most telling error line of an FFmpeg log; empty when it has no line.
QString lastError(const QString& log);
// "sentence: answer", or "sentence." when the answer is empty.
QString withReason(const QString& sentence, const QString& answer);

// 64-bit FNV-1a of the UTF-8 bytes, as a signed number in lower-case base 16.
QString fingerprint(const QString& text);

// Degrees the stream's picture is turned, never negative, from its "tags"
// "rotate" or else its display matrix side data.
int rotationOf(const QVariantMap& properties);

// A time as seconds with three decimals from whole milliseconds: 61.250.
QString seconds(microseconds time);

// The path made absolute, so that FFmpeg never reads a file name as an
// option ("-x.mp4") or a protocol ("http:x.mp4").
QString absolute(const QString& path);

// Writes the bytes and hands them to the system; FileSystemError on failure.
void writeFlushed(const QString& path, const QByteArray& bytes);

// The encoders the re-encoding operations try, in order.
QList<QStringList> reencodeOptions();

QStringList trimArguments(const QString& path, microseconds end, bool mute, microseconds start,
                          const QString& out);

/** @brief One try of renderVideo: everything its argument list depends on. */
struct RenderTry
{
    QString path;
    microseconds start{0};
    microseconds end{0};
    bool mute = false;
    // The overlay picture file, when there is a picture.
    std::optional<QString> overlay;
    std::optional<QString> song;
    double songVolume = 1;
    bool mix = false;
    QStringList encoder;
    QString out;
};
QStringList renderArguments(const RenderTry& plan);

QStringList filterArguments(const QString& path, const QString& chain, const QStringList& encoder,
                            const QString& out);

// ---- caption burning ----

constexpr microseconds kPartLength = std::chrono::seconds(60);

// Encoder names of the table, and the arguments of one; empty for an unknown name.
QStringList encoderArguments(const QString& name);

/** @brief One way of encoding a part: an encoder name and a decoding mode ("sw" or "hw"). */
struct EncoderOption
{
    QString name;
    QString read;
    bool operator==(const EncoderOption&) const = default;
};

// What identifies one burn: the source's path, size and time, the strip's row
// and the lines. Another value means another cache folder.
QString captionCacheKey(const QString& path, qint64 size, qint64 modifiedMs, int top,
                        const QList<TimedWords>& lines);

// The lines kept for burning: a text that is not blank, an end after the
// start; sorted by start.
QList<TimedWords> usableLines(QList<TimedWords> lines);

// The lines inside one part, clipped to it and made relative to its start.
QList<TimedWords> partLines(const QList<TimedWords>& lines, microseconds partStart,
                            microseconds partEnd);

/** @brief One entry of a part's picture list: the blank strip or line `line`'s picture. */
struct PictureEntry
{
    // -1 for the blank strip.
    int line = -1;
    std::optional<microseconds> duration;
    bool operator==(const PictureEntry&) const = default;
};
// The pictures of a part in order; a line that starts while the one before
// is still shown waits for it, a line wholly under it is left out.
QList<PictureEntry> pictureEntries(const QList<TimedWords>& lines);

// One "file" line of a concat list. FFmpeg's concat demuxer reads a quoted
// path literally up to the next apostrophe, so an apostrophe is closed,
// escaped and reopened; CameraMediaException for a path with a line break,
// which no list line can hold.
QString concatEntry(const QString& path);
// "duration " and the seconds.
QString concatDuration(microseconds duration);

QStringList partArguments(const QString& path, microseconds partStart, microseconds partLength,
                          const std::optional<QString>& listFile, int top,
                          const EncoderOption& option, const QString& partPath);
QStringList joinArguments(const QString& partsList, const QString& path, const QString& out);

// The status text before part `part` of `count`, with an estimate from the
// times of the parts already encoded in this attempt.
QString captionStatus(int part, int count, const QList<microseconds>& partTimes);

} // namespace detail
} // namespace norvo
