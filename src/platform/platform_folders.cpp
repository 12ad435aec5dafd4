/*
 * Resolves the app's folders from the system's standard locations, or below a test root once one
 * is set: "/x" gives "/x/support" and "/x/tmp".
 */
#include "platform/platform_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace norvo {

namespace {
QString& testRoot()
{
    static QString root;
    return root;
}

QString ensured(const QString& path)
{
    // Creates missing parents too, and an existing folder is left alone, so every call may repeat
    // it.
    QDir().mkpath(path);
    return path;
}
} // namespace

QString PlatformFolders::applicationSupport()
{
    if (!testRoot().isEmpty())
        return ensured(testRoot() + QStringLiteral("/support"));
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString PlatformFolders::temporary()
{
    if (!testRoot().isEmpty())
        return ensured(testRoot() + QStringLiteral("/tmp"));
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

void PlatformFolders::setRootForTesting(const QString& root)
{
    testRoot() = root;
}

} // namespace norvo
