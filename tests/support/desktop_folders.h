#pragma once

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>

namespace norvo::test {

// QStandardPaths' test mode, which every test runs under, leaves the user
// folders of the desktop unread; while this lives the desktop's own rules
// apply, inside the given home (its ".config/user-dirs.dirs", its ".cache").
class DesktopFolders
{
public:
    explicit DesktopFolders(const QString& home)
        : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME")), m_cache(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
        QStandardPaths::setTestModeEnabled(false);
    }
    ~DesktopFolders()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", m_home);
        restore("XDG_CONFIG_HOME", m_config);
        restore("XDG_CACHE_HOME", m_cache);
    }
    DesktopFolders(const DesktopFolders&) = delete;
    DesktopFolders& operator=(const DesktopFolders&) = delete;

private:
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QByteArray m_home;
    QByteArray m_config;
    QByteArray m_cache;
};

} // namespace norvo::test
