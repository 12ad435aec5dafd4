#pragma once

#include <QLoggingCategory>
#include <QString>

namespace norvo {

Q_DECLARE_LOGGING_CATEGORY(lcNorvo)

/** @brief Writes one line for a failure the user need not see: "prefix: error". */
void debugLog(const QString& prefix, const QString& error);

} // namespace norvo
