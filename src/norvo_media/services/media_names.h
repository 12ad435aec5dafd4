#pragma once

#include <QDateTime>
#include <QString>

namespace norvo {

/** @brief The names under which finished photos and videos go into the photo library. */
class MediaNames
{
public:
    // The last component of `path` without the millisecond stamps that work
    // files carry in front, with an extension by `kind` ("video", "audio",
    // anything else a photo) when it has none; a name of digits only (or no
    // name) becomes "IMG_", "VID_" or "REC_" + stamp(now).
    static QString clean(const QString& path, const QString& kind);
    // The local date-time as yyyyMMdd_HHmmss, the year never padded.
    static QString stamp(const QDateTime& time);
};

} // namespace norvo
