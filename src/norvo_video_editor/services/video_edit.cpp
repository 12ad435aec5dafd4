/*
 * Holds the rules that follow from an edit's values: the filter text for FFmpeg, which runs are
 * needed, the shape of the picture and how times are checked and written. The functions keep no
 * state. shapeChain and shownAspect both treat the crop as a part of the already turned picture,
 * so they have to change together.
 */
#include "norvo_video_editor/services/video_edit.h"

#include <cmath>

#include <QStringList>

namespace norvo {

QString mirrorName(Mirror mirror)
{
    switch (mirror) {
    case Mirror::selfie:
        return QStringLiteral("selfie");
    case Mirror::vertical:
        return QStringLiteral("vertical");
    case Mirror::none:
        break;
    }
    return QStringLiteral("none");
}

// Searches through mirrorName, so both directions share one spelling. A new Mirror value has to
// join this list to be found.
std::optional<Mirror> mirrorNamed(const QString& name)
{
    for (Mirror mirror : {Mirror::none, Mirror::selfie, Mirror::vertical}) {
        if (mirrorName(mirror) == name)
            return mirror;
    }
    return std::nullopt;
}

QString shapeChain(const VideoShape& shape)
{
    QStringList filters;
    if (shape.mirror == Mirror::selfie)
        filters << QStringLiteral("hflip");
    else if (shape.mirror == Mirror::vertical)
        filters << QStringLiteral("vflip");
    // transpose=1 is a quarter turn clockwise and transpose=2 one counter-clockwise, which equals
    // three clockwise.
    switch (shape.turns & 3) {
    case 1:
        filters << QStringLiteral("transpose=1");
        break;
    case 2:
        filters << QStringLiteral("hflip,vflip");
        break;
    case 3:
        filters << QStringLiteral("transpose=2");
        break;
    default:
        break;
    }
    // The crop comes last, so iw and ih are the sizes after the turns. Half of a width of 1001 is
    // 500.5, which the formula brings down to 500.
    if (shape.crop) {
        const auto f = [](double v) { return QString::number(v, 'f', 4); };
        const QRectF& c = *shape.crop;
        // Even sizes, because the 4:2:0 pixels that follow need them.
        filters << QStringLiteral("crop=trunc(iw*%1/2)*2:trunc(ih*%2/2)*2:trunc(iw*%3):trunc(ih*%4)")
                       .arg(f(c.width()), f(c.height()), f(c.left()), f(c.top()));
    }
    return filters.join(QLatin1Char(','));
}

// Leaves out the shape and the spoken captions, since makeEditedVideo gives those runs of their
// own; isChanged adds them.
bool isRemade(const VideoEdit& edit, qint64 lengthMs)
{
    if (lengthMs <= 0)
        return false;
    return edit.mute || edit.start > 0 || edit.end < double(lengthMs) || edit.song.has_value() ||
           !edit.texts.isEmpty();
}

bool isChanged(const VideoEdit& edit, qint64 lengthMs)
{
    return isRemade(edit, lengthMs) || !shapeChain(edit.shape).isEmpty() ||
           edit.spoken.has_value();
}

double turnedAspect(double videoAspect, int turns)
{
    if (videoAspect <= 0)
        return 1;
    // An odd number of quarter turns swaps the sides, so 16:9 becomes 9:16.
    return (turns & 1) ? 1 / videoAspect : videoAspect;
}

double shownAspect(double videoAspect, const VideoShape& shape)
{
    const double turned = turnedAspect(videoAspect, shape.turns);
    if (!shape.crop || shape.crop->height() <= 0)
        return turned;
    // The crop is in fractions, so its own ratio scales the aspect: half the width at full height
    // turns 16:9 into 8:9.
    return turned * shape.crop->width() / shape.crop->height();
}

bool rangeAllowed(double start, double end, qint64 lengthMs)
{
    return start >= 0 && end <= double(lengthMs) && end - start >= kMinRangeMs;
}

QString editClock(double ms)
{
    // Rounds to whole milliseconds before the tenths are cut, so 1999.6 reads 0:02.0.
    const qint64 whole = std::max<qint64>(0, qint64(std::llround(ms)));
    const qint64 minutes = whole / 60000;
    const qint64 seconds = whole / 1000 % 60;
    const qint64 tenths = whole % 1000 / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes)
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(tenths);
}

} // namespace norvo
