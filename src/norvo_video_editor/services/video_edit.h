#pragma once

#include <optional>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include "norvo_media/services/text_choice.h"
#include "norvo_media/services/timed_words.h"

namespace norvo {

/** @brief Which way the picture is mirrored. */
enum class Mirror { none, selfie, vertical };

/** @brief A text laid over the picture: its look and where its centre sits, in fractions of the picture. */
struct Caption
{
    TextChoice choice;
    QPointF at{0.5, 0.3};

    bool operator==(const Caption&) const = default;
};

/** @brief The picture's shape: mirror, quarter turns clockwise and crop, applied in that order. */
struct VideoShape
{
    Mirror mirror = Mirror::none;
    int turns = 0;
    // Fractions (0 to 1) of the turned picture; none shows it whole.
    std::optional<QRectF> crop;

    bool operator==(const VideoShape&) const = default;
};

/** @brief Every choice the user made for one video; what a draft keeps and Done carries out. */
struct VideoEdit
{
    // Milliseconds from the video's beginning; start < end once the video is open.
    double start = 0;
    double end = 0;
    bool mute = false;
    VideoShape shape;
    std::optional<QString> song;
    QString songName;
    bool keepSound = true;
    double songVolume = 1;
    QList<Caption> texts;
    std::optional<QList<TimedWords>> spoken;

    bool operator==(const VideoEdit&) const = default;
};

QString mirrorName(Mirror mirror);
// None for a text that names no mirror.
std::optional<Mirror> mirrorNamed(const QString& name);

// FFmpeg video filters for the shape, joined by ","; empty for no change.
QString shapeChain(const VideoShape& shape);

// Whether the time range, the sound or the overlays ask for a render.
bool isRemade(const VideoEdit& edit, qint64 lengthMs);
// Whether Done has anything to do at all.
bool isChanged(const VideoEdit& edit, qint64 lengthMs);

// Width over height of the picture after the turns.
double turnedAspect(double videoAspect, int turns);
// Width over height of what is shown: the turned picture, cut to the crop.
double shownAspect(double videoAspect, const VideoShape& shape);

// The ends of the range stay at least this far apart.
constexpr double kMinRangeMs = 500;
// Whether a move of the range to start–end stands: the ends keep
// kMinRangeMs apart inside the video.
bool rangeAllowed(double start, double end, qint64 lengthMs);

// "1:05.4" for 65 432 ms: minutes, seconds and tenths, cut not rounded.
QString editClock(double ms);

} // namespace norvo
