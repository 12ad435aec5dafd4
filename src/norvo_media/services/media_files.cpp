#include "norvo_media/services/media_files.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "platform/file_system_error.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace norvo {

namespace {

// 0 when all went out, else the errno of the failing write.
int writeAll(int fd, const char* bytes, qsizetype size)
{
    qsizetype written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size_t(size - written));
        if (n > 0)
            written += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 ? errno : EIO;
    }
    return 0;
}

// A full disk may only show at the flush (delayed allocation) or even at the
// close, so both count as failures of the write.
int flushAndClose(int fd, int code)
{
    if (code == 0 && ::fsync(fd) != 0)
        code = errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    return code;
}

// Gives the finished copy its name unless something holds that name already.
// RENAME_NOREPLACE decides in one step, so two saves of the same name at once
// cannot overwrite each other. File systems without it get a hard link, which
// refuses an existing name just the same.
bool renameNoReplace(const QByteArray& from, const QByteArray& to, int* code)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return true;
        }
    }
    *code = errno;
    return false;
}

} // namespace

void throwFileError(const QString& path, int code)
{
    throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)), path, code);
}

void makeFolder(const QString& folder)
{
    // QDir says only that it failed; errno still holds why.
    errno = 0;
    if (!QDir().mkpath(folder))
        throwFileError(folder, errno ? errno : EACCES);
}

void writeFileFlushed(const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throwFileError(path, errno);
    const int code = flushAndClose(fd, writeAll(fd, bytes.constData(), bytes.size()));
    if (code != 0) {
        ::unlink(native.constData());
        throwFileError(path, code);
    }
}

QString numberedName(const QString& name, int n)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 1 ? name.left(dot) : name;
    const QString extension = dot >= 1 ? name.mid(dot) : QString();
    return base % QStringLiteral(" (") % QString::number(n) % QLatin1Char(')') % extension;
}

QString userCameraFolder(bool isVideo)
{
    // QStandardPaths reads the XDG user folders, which are named in the
    // user's language ("Bilder", "Vidéos").
    const QString home = QStandardPaths::writableLocation(
        isVideo ? QStandardPaths::MoviesLocation : QStandardPaths::PicturesLocation);
    if (home.isEmpty())
        throw std::runtime_error(isVideo ? "there is no Videos folder"
                                         : "there is no Pictures folder");
    return home + QStringLiteral("/Camera");
}

QString copyUnderFreeName(const QString& source, const QString& folder, const QString& name)
{
    makeFolder(folder);

    const QByteArray from = QFile::encodeName(source);
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throwFileError(source, errno);

    // Hidden and with an extension no library lists, so that nothing shows
    // the copy while it grows.
    const QString tempPath = folder % QStringLiteral("/.") % name % QLatin1Char('.') %
                             QString::number(QRandomGenerator::global()->generate64(), 36) %
                             QStringLiteral(".part");
    const QByteArray temp = QFile::encodeName(tempPath);
    const int out =
        ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        throwFileError(tempPath, code);
    }

    int code = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (code == 0) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno != EINTR)
                code = errno;
            continue;
        }
        code = writeAll(out, buffer.constData(), n);
    }
    ::close(in);
    code = flushAndClose(out, code);
    if (code != 0) {
        ::unlink(temp.constData());
        throwFileError(tempPath, code);
    }

    QString target = folder % QLatin1Char('/') % name;
    for (int n = 2;; ++n) {
        if (renameNoReplace(temp, QFile::encodeName(target), &code))
            return target;
        if (code != EEXIST) {
            ::unlink(temp.constData());
            throwFileError(target, code);
        }
        target = folder % QLatin1Char('/') % numberedName(name, n);
    }
}

} // namespace norvo
