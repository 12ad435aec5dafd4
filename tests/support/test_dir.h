#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

namespace norvo::test {

// A real temporary folder that tests fill with files of given bytes and times.
class TestDir
{
public:
    TestDir();

    QString path() const { return m_dir.path(); }
    QString path(const QString& relative) const;

    // Creates the file (and its parent folders) with the bytes, and sets its
    // modification time when one is given. Returns the absolute path.
    QString file(const QString& relative, const QByteArray& bytes = {},
                 const QDateTime& modified = {}) const;
    QString folder(const QString& relative) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

} // namespace norvo::test
