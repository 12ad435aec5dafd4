/*
 * Gives tests a temporary folder to fill and look into, with relative names resolved inside a
 * QTemporaryDir that removes its contents when destroyed. Failing to make the folder, write a file
 * or set its time throws, so a test does not go on with a wrong setup.
 */
#include "support/test_dir.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace norvo::test {

TestDir::TestDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("TestDir: cannot make a temporary folder");
}

QString TestDir::path(const QString& relative) const
{
    return m_dir.filePath(relative);
}

QString TestDir::file(const QString& relative, const QByteArray& bytes,
                      const QDateTime& modified) const
{
    const QString full = path(relative);
    // Opening a file for writing creates the file but not its parent folders.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("TestDir: cannot write " + full.toStdString());
    f.close();
    // Set after closing: the last write on close would move the time again.
    if (modified.isValid()) {
        QFile stamped(full);
        // ReadWrite does not truncate, so the bytes just written stay.
        if (!stamped.open(QIODevice::ReadWrite) ||
            !stamped.setFileTime(modified, QFileDevice::FileModificationTime))
            throw std::runtime_error("TestDir: cannot set the time of " + full.toStdString());
    }
    return full;
}

QString TestDir::folder(const QString& relative) const
{
    const QString full = path(relative);
    QDir().mkpath(full);
    return full;
}

QByteArray TestDir::read(const QString& relative) const
{
    QFile f(path(relative));
    // A file that cannot be opened reads as empty; exists tells a missing one from an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TestDir::exists(const QString& relative) const
{
    return QFileInfo::exists(path(relative));
}

} // namespace norvo::test
