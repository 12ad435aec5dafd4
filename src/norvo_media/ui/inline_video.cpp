#include "norvo_media/ui/inline_video.h"

#include <algorithm>

namespace norvo {

namespace {

// Anything from a day on is no real length: live and broken streams report
// such values, and a slider over them would be useless.
constexpr qint64 kLongestMs = 86'400'000;

} // namespace

QString videoClock(qint64 durationMs)
{
    const qint64 seconds = std::max<qint64>(0, durationMs) / 1000;
    // Minutes are never split into hours: an editor's clips are short, and a
    // long one still reads right as 75:00.
    return QString::number(seconds / 60) + QLatin1Char(':')
           + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> playerLength(qint64 durationMs)
{
    if (durationMs > 0 && durationMs < kLongestMs)
        return durationMs;
    return std::nullopt;
}

} // namespace norvo
