/*
 * Formats times in a fixed en-US locale: 00:05 becomes "12:05 AM".
 */
#include "platform/time_format.h"

#include <QLocale>

namespace norvo {

QString formatTimeOfDay(const QTime& time)
{
    static const QLocale enUs(QLocale::English, QLocale::UnitedStates);
    return enUs.toString(time, QStringLiteral("h:mm AP"));
}

} // namespace norvo
