#include "platform/atomic_file.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

#include <QFile>

#include "platform/clock.h"
#include "platform/file_system_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvo {

namespace {

const QByteArray kTempMark = QByteArrayLiteral(".tmp.");

[[noreturn]] void fail(const QByteArray& nativePath, int code)
{
    throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)),
                          QFile::decodeName(nativePath), code);
}

// The folder and the name of a path, split at its last slash.
std::pair<QByteArray, QByteArray> split(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// The pid in the name of a temporary file of `name`; 0 for any other entry.
pid_t writerOf(const char* entry, const QByteArray& name)
{
    const QByteArray prefix = name + kTempMark;
    if (std::strncmp(entry, prefix.constData(), size_t(prefix.size())) != 0)
        return 0;
    const char* digits = entry + prefix.size();
    if (*digits == '\0')
        return 0;
    qint64 pid = 0;
    for (const char* c = digits; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        pid = pid * 10 + (*c - '0');
        if (pid > std::numeric_limits<pid_t>::max())
            return 0;
    }
    return pid_t(pid);
}

// A writer killed between its open and its rename leaves its temporary file
// behind, and nothing else would ever remove it. Ours is a leftover too: no
// other write of this file runs in this process now.
void removeStrayTemps(const QByteArray& folder, const QByteArray& name)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return; // the open of the temporary file says what is wrong
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = writerOf(entry->d_name, name);
        // kill(0) and kill(-1) would ask about whole groups, never one writer.
        if (pid <= 0)
            continue;
        if (pid == self || (::kill(pid, 0) != 0 && errno == ESRCH))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Two threads writing one file would share one temporary name: they take turns.
class Turn
{
public:
    explicit Turn(QByteArray path) : m_path(std::move(path))
    {
        std::unique_lock lock(mutex());
        freed().wait(lock, [&] { return !busy().contains(m_path); });
        busy().insert(m_path);
    }
    ~Turn()
    {
        {
            const std::lock_guard lock(mutex());
            busy().erase(m_path);
        }
        freed().notify_all();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& freed()
    {
        static std::condition_variable c;
        return c;
    }
    static std::set<QByteArray>& busy()
    {
        static std::set<QByteArray> paths;
        return paths;
    }

    QByteArray m_path;
};

} // namespace

void writeFileAtomically(const QByteArray& nativePath, const QByteArray& bytes)
{
    const Turn turn(nativePath);
    const auto [folder, name] = split(nativePath);
    removeStrayTemps(folder, name);
    const QByteArray temp = nativePath + kTempMark + QByteArray::number(qint64(::getpid()));

    struct stat old;
    const bool replacing = ::stat(nativePath.constData(), &old) == 0;
    // Never through a link planted at the temporary name, never over a file
    // already there.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          replacing ? 0600 : 0644);
    if (fd < 0)
        fail(nativePath, errno);
    int code = 0;
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        code = errno;
    qsizetype written = 0;
    while (code == 0 && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0)
            written += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            code = n < 0 ? errno : EIO;
    }
    // A full disk may only show at the flush (delayed allocation, network
    // file systems) or even at the close.
    if (code == 0 && ::fsync(fd) != 0)
        code = errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && ::rename(temp.constData(), nativePath.constData()) != 0)
        code = errno;
    if (code != 0) {
        ::unlink(temp.constData());
        fail(nativePath, code);
    }

    // The rename is an entry of the folder: it lasts once the folder is flushed.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        fail(nativePath, errno);
    // EINVAL: a file system that has nothing to flush for folders.
    if (::fsync(folderFd) != 0 && errno != EINVAL) {
        code = errno;
        ::close(folderFd);
        fail(nativePath, code);
    }
    ::close(folderFd);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(QFile::encodeName(path), bytes);
}

QByteArray keepAside(const QByteArray& nativePath)
{
    const QByteArray base =
        nativePath + ".bad." + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    for (int n = 1; n < 1000; ++n) {
        const QByteArray aside = n == 1 ? base : base + '-' + QByteArray::number(n);
        // Never over an earlier kept file, even one kept by another process
        // a moment ago.
        if (::renameat2(AT_FDCWD, nativePath.constData(), AT_FDCWD, aside.constData(),
                        RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return {};
        // A file system without that kind of rename: look, then rename.
        struct stat st;
        if (::lstat(aside.constData(), &st) == 0)
            continue;
        if (::rename(nativePath.constData(), aside.constData()) == 0)
            return aside;
        return {};
    }
    errno = EEXIST;
    return {};
}

} // namespace norvo
