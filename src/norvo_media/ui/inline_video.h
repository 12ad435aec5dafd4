#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

namespace norvo {

// Minutes and seconds of a duration: 75 minutes read "75:00", 59.9 s "0:59".
QString videoClock(qint64 durationMs);

// The player's length when it is believable: more than 0 and less than a
// day; none for an unknown length or a live or broken stream.
std::optional<qint64> playerLength(qint64 durationMs);

} // namespace norvo
