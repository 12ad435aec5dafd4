#include "norvo_files/ui/file_search.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "norvo_trash/trash_paths.h"
#include "platform/debug_log.h"

namespace norvo::FileSearch {

namespace {

const QString kLog = QStringLiteral("files search");

bool isAscii(const char* s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Plain-text containment after lower-casing the name. Most names are ASCII:
// they are compared byte by byte without making a QString, which keeps a
// walk over a million names from spending its time on text conversion.
class Matcher
{
public:
    explicit Matcher(const QString& needle)
        : m_needle(needle), m_utf8(needle.toUtf8()),
          m_asciiNeedle(isAscii(m_utf8.constData(), size_t(m_utf8.size())))
    {
    }

    bool matches(const char* name, size_t length) const
    {
        if (m_needle.isEmpty())
            return true;
        if (m_asciiNeedle && isAscii(name, length)) {
            const size_t n = size_t(m_utf8.size());
            if (n > length)
                return false;
            for (size_t i = 0; i + n <= length; ++i) {
                size_t j = 0;
                while (j < n && lowerAscii(name[i + j]) == m_utf8[qsizetype(j)])
                    ++j;
                if (j == n)
                    return true;
            }
            return false;
        }
        const QByteArray bytes(name, qsizetype(length));
        return TrashPaths::displayName(bytes).toLower().contains(m_needle);
    }

private:
    QString m_needle;
    QByteArray m_utf8;
    bool m_asciiNeedle;
};

struct Hit
{
    QByteArray path;
    bool folder;
};

} // namespace

Outcome walk(const QString& folder, const QString& needle, bool hideHidden,
             const std::atomic<int>& pass, int wanted, int limit)
{
    Outcome out;
    const Matcher matcher(needle);
    std::vector<QByteArray> stack{TrashPaths::toNative(folder)};
    std::vector<Hit> hits;
    auto stale = [&] { return pass.load(std::memory_order_relaxed) != wanted; };

    while (!stack.empty() && int(hits.size()) < limit) {
        const QByteArray dirPath = std::move(stack.back());
        stack.pop_back();
        const int fd = ::open(dirPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            debugLog(kLog, QString::fromLocal8Bit(std::strerror(error)) % QStringLiteral(" ") %
                               TrashPaths::fromNative(dirPath));
            continue;
        }
        const bool slash = dirPath.endsWith('/');
        while (int(hits.size()) < limit) {
            if (stale()) {
                ::closedir(dir);
                out.stopped = true;
                return out;
            }
            errno = 0;
            const dirent* d = ::readdir(dir);
            if (!d) {
                if (errno != 0)
                    debugLog(kLog, QString::fromLocal8Bit(std::strerror(errno)) %
                                       QStringLiteral(" ") % TrashPaths::fromNative(dirPath));
                break;
            }
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (hideHidden && name[0] == '.')
                continue;
            unsigned char type = d->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
            }
            if (type != DT_DIR && type != DT_REG)
                continue;
            const size_t length = std::strlen(name);
            const bool isMatch = matcher.matches(name, length);
            if (type != DT_DIR && !isMatch)
                continue;
            QByteArray path = dirPath;
            if (!slash)
                path.append('/');
            path.append(name, qsizetype(length));
            if (isMatch)
                hits.push_back({path, type == DT_DIR});
            if (type == DT_DIR)
                stack.push_back(std::move(path));
        }
        ::closedir(dir);
    }
    if (stale()) {
        out.stopped = true;
        return out;
    }

    // Statuses are read once the walk is done, for the results only.
    out.found.reserve(qsizetype(hits.size()));
    for (const Hit& hit : hits) {
        FileRow row;
        row.path = TrashPaths::fromNative(hit.path);
        const qsizetype cut = hit.path.lastIndexOf('/');
        const QByteArray name = hit.path.mid(cut + 1);
        if (TrashPaths::isValidUtf8(name.constData(), name.size()))
            row.entry.name = QString::fromUtf8(name);
        else {
            row.entry.rawName = name;
            row.entry.name = TrashPaths::displayName(name);
        }
        row.entry.kind = hit.folder ? FileEntry::Kind::folder : FileEntry::Kind::file;
        struct stat st;
        if (::lstat(hit.path.constData(), &st) == 0) {
            row.entry.size = st.st_size;
            row.entry.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            row.entry.accessedNs = qint64(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec;
            row.entry.hasStatus = true;
        }
        out.found.append(std::move(row));
    }
    out.stopped = stale();
    return out;
}

QString whereFound(const QString& entryPath, const QString& openFolder)
{
    const QString parent = TrashPaths::parentOf(entryPath);
    if (openFolder.size() >= parent.size())
        return QStringLiteral("here");
    QString below = parent.mid(openFolder.size());
    if (below.startsWith(QLatin1Char('/')) || below.startsWith(QLatin1Char('\\')))
        below.remove(0, 1);
    return QStringLiteral("in ") + below;
}

QString caption(qsizetype found)
{
    if (found < kLimit)
        return QString::number(found) + QStringLiteral(" found here and in the folders inside");
    return QStringLiteral("The first 500 found here and in the folders inside");
}

QString needleOf(const QString& query)
{
    return query.trimmed().toLower();
}

} // namespace norvo::FileSearch
