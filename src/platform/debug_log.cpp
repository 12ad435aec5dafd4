#include "platform/debug_log.h"

namespace norvo {

Q_LOGGING_CATEGORY(lcNorvo, "norvo")

void debugLog(const QString& prefix, const QString& error)
{
    // One line per failure: a multi-line error would break grep-ability of
    // the log, so line breaks inside the error are folded.
    QString line = prefix % QStringLiteral(": ") % error;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qCWarning(lcNorvo).noquote() << line;
}

} // namespace norvo
