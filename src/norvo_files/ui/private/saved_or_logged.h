#pragma once

#include <QString>

#include <QCoroTask>

#include "platform/debug_log.h"
#include "platform/detach.h"
#include "platform/preferences.h"

namespace norvo {

namespace savedOrLoggedDetail {

inline QCoro::Task<void> check(QString prefix, QString value)
{
    const bool saved = co_await Preferences::instance().flush();
    if (!saved)
        debugLog(prefix, QStringLiteral("not saved: ") + value);
}

} // namespace savedOrLoggedDetail

// Call once a preference of the Files tab has been set. The store's own line
// names the file it failed to write; this one says which choice of the tab
// will be forgotten at the next start (under `prefix`), and its value.
inline void savedOrLogged(const char* prefix, const QString& value)
{
    detach(savedOrLoggedDetail::check(QString::fromLatin1(prefix), value), prefix);
}

} // namespace norvo
