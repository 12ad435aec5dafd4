/*
 * Turns a VideoEdit into a JSON record and reads one back for a video of a given length. Writing
 * leaves out the crop, song and spoken lines when they are not set, so a missing key means that
 * choice was not made. Reading starts from a default VideoEdit and checks the keys one by one,
 * falling back or clamping, so one bad value does not spoil the rest. Both directions have to
 * agree on the key names, the array orders and the units.
 */
#include "norvo_video_editor/services/edit_draft.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QJsonArray>

namespace norvo {

namespace {

// JSON has one number type, so 3 and 3.0 both pass, while 3.5, text and a missing key do not.
// Callers check this before they cast to an integer.
bool isWhole(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double v = value.toDouble();
    return std::isfinite(v) && std::floor(v) == v;
}

// A missing key arrives as an undefined value, which is not a double, so it takes the fallback
// just as text or a bool does.
double numberOr(const QJsonValue& value, double fallback)
{
    return value.isDouble() && std::isfinite(value.toDouble()) ? value.toDouble() : fallback;
}

QJsonObject captionRecord(const Caption& caption)
{
    // The colour goes out as qint64 because rgba() fills all 32 bits: opaque white is stored as
    // 4294967295, not as -1.
    return QJsonObject{
        {QStringLiteral("text"), caption.choice.text},
        {QStringLiteral("color"), qint64(caption.choice.color.rgba())},
        {QStringLiteral("boxed"), caption.choice.boxed},
        {QStringLiteral("size"), caption.choice.size},
        {QStringLiteral("x"), caption.at.x()},
        {QStringLiteral("y"), caption.at.y()},
    };
}

// The text is the one thing a caption must have; without it the entry is refused. Look and place
// have defaults.
std::optional<Caption> captionFrom(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject entry = value.toObject();
    if (!entry.value(QStringLiteral("text")).isString())
        return std::nullopt;
    Caption caption;
    caption.choice.text = entry.value(QStringLiteral("text")).toString();
    // A stored -1 masks to 0xFFFFFFFF, opaque white. A value that is no whole number gives white
    // too.
    const QJsonValue color = entry.value(QStringLiteral("color"));
    // The low 32 bits, so that a colour written as a signed number reads the same.
    caption.choice.color = isWhole(color)
                               ? QColor::fromRgba(QRgb(quint32(qint64(color.toDouble()) & 0xFFFFFFFF)))
                               : QColor(Qt::white);
    // Holds for a real JSON true alone; a missing key, 1 or "true" leaves the box off.
    caption.choice.boxed = entry.value(QStringLiteral("boxed")) == QJsonValue(true);
    caption.choice.size = numberOr(entry.value(QStringLiteral("size")), 1);
    // The centre is kept inside the picture, and the fallbacks repeat the defaults of Caption::at.
    caption.at = QPointF(std::clamp(numberOr(entry.value(QStringLiteral("x")), 0.5), 0.0, 1.0),
                         std::clamp(numberOr(entry.value(QStringLiteral("y")), 0.3), 0.0, 1.0));
    return caption;
}

} // namespace

QJsonObject draftRecord(const VideoEdit& edit)
{
    // Turns are stored as 0 to 3: 5 becomes 1 and -1 becomes 3.
    QJsonObject record{
        {QStringLiteral("start"), edit.start},
        {QStringLiteral("end"), edit.end},
        {QStringLiteral("mute"), edit.mute},
        {QStringLiteral("mirror"), mirrorName(edit.shape.mirror)},
        {QStringLiteral("turns"), edit.shape.turns & 3},
        {QStringLiteral("songName"), edit.songName},
        {QStringLiteral("keepSound"), edit.keepSound},
        {QStringLiteral("songVolume"), edit.songVolume},
    };
    // The order is left, top, width, height, which editFromDraft hands to QRectF unchanged.
    if (edit.shape.crop) {
        const QRectF& c = *edit.shape.crop;
        record.insert(QStringLiteral("crop"), QJsonArray{c.left(), c.top(), c.width(), c.height()});
    }
    if (edit.song)
        record.insert(QStringLiteral("song"), *edit.song);
    QJsonArray captions;
    for (const Caption& caption : edit.texts)
        captions.append(captionRecord(caption));
    record.insert(QStringLiteral("captions"), captions);
    // A list that is set but empty is still written, so it stays distinct from no captions at all.
    if (edit.spoken) {
        QJsonArray spoken;
        for (const TimedWords& line : *edit.spoken)
            spoken.append(line.toJson());
        record.insert(QStringLiteral("spoken"), spoken);
    }
    return record;
}

VideoEdit editFromDraft(const QJsonObject& record, qint64 lengthMs)
{
    // A negative length counts as 0, because std::clamp needs an upper bound that is not below the
    // lower one.
    const double length = double(std::max<qint64>(0, lengthMs));
    VideoEdit edit;
    // The start comes first because it is the lower bound for the end. In a video of 10000 ms, a
    // stored 12000 to 15000 becomes 10000 to 10000.
    edit.start = std::clamp(numberOr(record.value(QStringLiteral("start")), 0), 0.0, length);
    edit.end = std::clamp(numberOr(record.value(QStringLiteral("end")), length), edit.start, length);
    edit.mute = record.value(QStringLiteral("mute")) == QJsonValue(true);

    const QJsonValue mirror = record.value(QStringLiteral("mirror"));
    edit.shape.mirror = mirror.isString() ? mirrorNamed(mirror.toString()).value_or(Mirror::none)
                                          : Mirror::none;
    const QJsonValue turns = record.value(QStringLiteral("turns"));
    edit.shape.turns = isWhole(turns) ? int(qint64(turns.toDouble()) & 3) : 0;

    const QJsonValue crop = record.value(QStringLiteral("crop"));
    if (crop.isArray()) {
        const QJsonArray c = crop.toArray();
        // The crop is taken whole or not at all: three numbers, or four with one text among them,
        // leave the picture uncropped.
        const bool numbers = c.size() == 4 && std::all_of(c.begin(), c.end(), [](const QJsonValue& v) {
                                 return v.isDouble() && std::isfinite(v.toDouble());
                             });
        if (numbers)
            edit.shape.crop = QRectF(c[0].toDouble(), c[1].toDouble(), c[2].toDouble(), c[3].toDouble());
    }

    const QJsonValue song = record.value(QStringLiteral("song"));
    // The name is read together with the song, so a dropped song leaves no name behind.
    if (song.isString() && !song.toString().isEmpty() && QFileInfo(song.toString()).isFile()) {
        edit.song = song.toString();
        edit.songName = record.value(QStringLiteral("songName")).toString();
    }
    // The test is the reverse of the one for mute, because this choice defaults to on: nothing but
    // a stored false turns it off.
    edit.keepSound = record.value(QStringLiteral("keepSound")) != QJsonValue(false);
    edit.songVolume = std::clamp(numberOr(record.value(QStringLiteral("songVolume")), 1), 0.0, 1.0);

    const QJsonValue captions = record.value(QStringLiteral("captions"));
    if (captions.isArray()) {
        for (const QJsonValue& entry : captions.toArray()) {
            if (std::optional<Caption> caption = captionFrom(entry))
                edit.texts.append(*caption);
        }
    }
    const QJsonValue spoken = record.value(QStringLiteral("spoken"));
    if (spoken.isArray()) {
        QList<TimedWords> lines;
        for (const QJsonValue& entry : spoken.toArray()) {
            if (std::optional<TimedWords> line = TimedWords::fromJson(entry))
                lines.append(*line);
        }
        edit.spoken = lines;
    }
    return edit;
}

} // namespace norvo
