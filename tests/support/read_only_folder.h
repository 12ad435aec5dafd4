#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace norvo::test {

// Makes a folder read-only for as long as it lives, then gives it its mode
// back, so that saving into it fails for real (together with PlainUser when
// the tests run as root, since root writes anywhere).
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder) : m_path(QFile::encodeName(folder))
    {
        struct stat st;
        if (::stat(m_path.constData(), &st) != 0)
            return;
        m_mode = st.st_mode & 07777;
        m_done = ::chmod(m_path.constData(), 0555) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_done)
            ::chmod(m_path.constData(), m_mode);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool done() const { return m_done; }

private:
    QByteArray m_path;
    mode_t m_mode = 0700;
    bool m_done = false;
};

// Closes a folder to everyone (mode 000) for as long as it lives, then opens
// it again (0755), so that reading it fails for real (together with PlainUser
// when the tests run as root). Made after the PlainUser, it goes first, while
// the process is still the folder's owner and may give the mode back.
class UnreadableFolder
{
public:
    explicit UnreadableFolder(const QString& folder) : m_path(QFile::encodeName(folder))
    {
        m_done = ::chmod(m_path.constData(), 0000) == 0;
    }
    ~UnreadableFolder()
    {
        if (m_done)
            ::chmod(m_path.constData(), 0755);
    }
    UnreadableFolder(const UnreadableFolder&) = delete;
    UnreadableFolder& operator=(const UnreadableFolder&) = delete;

    bool done() const { return m_done; }

private:
    QByteArray m_path;
    bool m_done = false;
};

} // namespace norvo::test
