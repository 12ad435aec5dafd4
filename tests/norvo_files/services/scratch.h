#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include "norvo_trash/services/trash_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvo::test {

// A temporary folder filled and removed with POSIX calls on byte paths, so
// names that are not UTF-8 are made and cleaned up exactly.
class Scratch
{
public:
    explicit Scratch(const QString& pattern = {})
        : m_dir(pattern.isEmpty() ? std::make_unique<QTemporaryDir>()
                                  : std::make_unique<QTemporaryDir>(pattern))
    {
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir->path().toStdString(), ignored);
    }
    QString path() const { return m_dir->path(); }
    QByteArray native(const QByteArray& rel = {}) const
    {
        return rel.isEmpty() ? m_dir->path().toUtf8() : m_dir->path().toUtf8() + '/' + rel;
    }
    // Makes the file and its missing folders; returns the path text.
    QString file(const QByteArray& rel, qint64 size = 0) const
    {
        makeParents(rel);
        const QByteArray p = native(rel);
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || (size > 0 && ::ftruncate(fd, size) != 0))
            throw std::runtime_error("cannot make " + p.toStdString());
        ::close(fd);
        return TrashPaths::fromNative(p);
    }
    QString folder(const QByteArray& rel) const
    {
        makeParents(rel + "/x");
        return TrashPaths::fromNative(native(rel));
    }
    void link(const QByteArray& target, const QByteArray& rel) const
    {
        makeParents(rel);
        const QByteArray p = native(rel);
        ::symlink(target.constData(), p.constData());
    }

private:
    void makeParents(const QByteArray& rel) const
    {
        QByteArray p = native();
        const QList<QByteArray> parts = rel.split('/');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            p += '/' + parts[i];
            ::mkdir(p.constData(), 0755);
        }
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Collects the lines written to the debug log while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
};

} // namespace norvo::test
