#include "norvo_trash/services/trash_paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/off_thread.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace norvo {

namespace {

// ---------------------------------------------------------------- names

// Length of the valid UTF-8 sequence at p (1..4), or 0 when the bytes there
// are not one (overlong forms, surrogates and values past U+10FFFF included,
// so that escaped surrogates can never be confused with real characters).
int utf8SequenceAt(const unsigned char* p, const unsigned char* end)
{
    const unsigned c = p[0];
    if (c < 0x80)
        return 1;
    auto cont = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if (c == 0xE0 && p[1] < 0xA0)
            return 0; // overlong
        if (c == 0xED && p[1] >= 0xA0)
            return 0; // UTF-16 surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if (c == 0xF0 && p[1] < 0x90)
            return 0; // overlong
        if (c == 0xF4 && p[1] >= 0x90)
            return 0; // past U+10FFFF
        return 4;
    }
    return 0;
}

QString decodeNames(const QByteArray& bytes, bool escape)
{
    if (TrashPaths::isValidUtf8(bytes.constData(), bytes.size()))
        return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    auto p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto end = p + bytes.size();
    while (p < end) {
        const int n = utf8SequenceAt(p, end);
        if (n == 0) {
            out.append(escape ? QChar(char16_t(0xDC00 + *p)) : QChar(QChar::ReplacementCharacter));
            ++p;
            continue;
        }
        out.append(QString::fromUtf8(reinterpret_cast<const char*>(p), n));
        p += n;
    }
    return out;
}

bool isSeparator(QChar c, PathStyle style)
{
    return c == QLatin1Char('/') || (style == PathStyle::windows && c == QLatin1Char('\\'));
}

QChar separatorOf(PathStyle style)
{
    return style == PathStyle::windows ? QLatin1Char('\\') : QLatin1Char('/');
}

// The comparable form of a path: "." and ".." resolved, one kind of
// separator, no repeated or trailing ones, and for Windows lower-case
// letters. Only the text is read, so ".." takes back the name before it
// even where that name is a link. Above the top of a rooted path (a drive,
// a network share, "/") ".." stays at the top; a relative path keeps the
// ".." it cannot resolve.
QString normalised(const QString& path, PathStyle style)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path.at(i), style)) {
            if (i > start)
                parts.append(QStringView(path).mid(start, i - start));
            start = i + 1;
        }
    }
    const bool rooted = !path.isEmpty() && isSeparator(path.at(0), style);
    // Names that ".." never takes back: "C:" of "C:\x", "server\share" of "\\server\share\x".
    qsizetype fixed = 0;
    if (style == PathStyle::windows) {
        if (!rooted && !parts.isEmpty() && parts.first().size() == 2 &&
            parts.first().at(1) == QLatin1Char(':'))
            fixed = 1;
        else if (path.size() > 1 && rooted && isSeparator(path.at(1), style))
            fixed = std::min<qsizetype>(2, parts.size());
    }
    const bool anchored = rooted || fixed > 0;
    QList<QStringView> kept;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView part = parts.at(i);
        if (i >= fixed && part == u".")
            continue;
        if (i >= fixed && part == u"..") {
            if (kept.size() > fixed && kept.last() != u"..")
                kept.removeLast();
            else if (!anchored)
                kept.append(part);
            continue;
        }
        kept.append(part);
    }
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (i > 0 || rooted)
            out.append(QLatin1Char('/'));
        out.append(kept.at(i));
    }
    return style == PathStyle::windows ? out.toLower() : out;
}

// ---------------------------------------------------------------- file system

TrashPaths::CopyHook& copyHook()
{
    static TrashPaths::CopyHook hook;
    return hook;
}

QString shown(const QByteArray& native)
{
    return TrashPaths::fromNative(native);
}

[[noreturn]] void failWith(int code, const QByteArray& native)
{
    throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)), shown(native), code);
}

QByteArray joinNative(const QByteArray& folder, const char* name)
{
    QByteArray out = folder;
    if (!out.endsWith('/'))
        out.append('/');
    out.append(name);
    return out;
}

// The direct children of a folder, read whole before anything is changed in
// it, so that a copy made inside the folder is never read back into itself.
std::vector<QByteArray> childrenOf(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        failWith(errno, folder);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int code = errno;
        ::close(fd);
        failWith(code, folder);
    }
    std::vector<QByteArray> names;
    errno = 0;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
        errno = 0;
    }
    const int code = errno;
    ::closedir(dir);
    if (code)
        failWith(code, folder);
    return names;
}

struct stat lstatOrFail(const QByteArray& path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        failWith(errno, path);
    return st;
}

bool existsNoFollow(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// One item of a tree as a copy must reproduce it: its place, kind and length.
struct ItemFact
{
    QByteArray relative;
    mode_t type;
    off_t size;
    bool operator==(const ItemFact& o) const = default;
};

// Every item of a tree, sorted; a copy is complete when its facts equal the
// source's. Refuses kinds that a copy cannot carry (pipes, sockets, devices)
// before anything has been changed.
void collectFacts(const QByteArray& path, const QByteArray& relative, std::vector<ItemFact>& out)
{
    const struct stat st = lstatOrFail(path);
    const mode_t type = st.st_mode & S_IFMT;
    if (type != S_IFREG && type != S_IFDIR && type != S_IFLNK)
        throw FileSystemError(QStringLiteral("Cannot copy a special file (pipe, socket or device)"),
                              shown(path), EINVAL);
    out.push_back({relative, type, type == S_IFREG || type == S_IFLNK ? st.st_size : 0});
    if (type == S_IFDIR) {
        for (const QByteArray& name : childrenOf(path))
            collectFacts(joinNative(path, name.constData()),
                         relative.isEmpty() ? name : relative + '/' + name, out);
    }
}

std::vector<ItemFact> factsOf(const QByteArray& path)
{
    std::vector<ItemFact> facts;
    collectFacts(path, {}, facts);
    std::sort(facts.begin(), facts.end(),
              [](const ItemFact& a, const ItemFact& b) { return a.relative < b.relative; });
    return facts;
}

void copyFileData(int in, int out, const QByteArray& from, const QByteArray& to, off_t expected)
{
    off_t copied = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        ssize_t n = -1;
        if (kernelCopy) {
            n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP ||
                          errno == EINVAL)) {
                kernelCopy = false;
                continue;
            }
            if (n < 0)
                failWith(errno, errno == EBADF ? from : to);
        } else {
            if (buffer.empty())
                buffer.resize(1 << 20);
            n = ::read(in, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                failWith(errno, from);
            }
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    failWith(errno, to);
                }
                done += w;
            }
        }
        if (n == 0)
            break;
        copied += n;
    }
    // A file that grew or shrank while it was read would make a copy that is
    // not the user's file; the move must not go on to delete the source.
    if (copied != expected)
        throw FileSystemError(QStringLiteral("The file changed while it was copied"), shown(from),
                              EIO);
}

void copyTree(const QByteArray& from, const QByteArray& to)
{
    const struct stat st = lstatOrFail(from);
    if (copyHook())
        copyHook()(to);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    switch (st.st_mode & S_IFMT) {
    case S_IFLNK: {
        std::vector<char> target(size_t(std::max<off_t>(st.st_size, 255)) + 1);
        const ssize_t n = ::readlink(from.constData(), target.data(), target.size() - 1);
        if (n < 0)
            failWith(errno, from);
        target[size_t(n)] = '\0';
        if (::symlink(target.data(), to.constData()) != 0)
            failWith(errno, to);
        ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
        return;
    }
    case S_IFDIR: {
        // Owner-only while it fills: the source's mode may forbid writing into it.
        if (::mkdir(to.constData(), 0700) != 0)
            failWith(errno, to);
        for (const QByteArray& name : childrenOf(from))
            copyTree(joinNative(from, name.constData()), joinNative(to, name.constData()));
        ::chmod(to.constData(), st.st_mode & 07777);
        // Last, because adding the children changed the folder's times.
        ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
        return;
    }
    case S_IFREG: {
        const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0)
            failWith(errno, from);
        const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            const int code = errno;
            ::close(in);
            failWith(code, to);
        }
        try {
            copyFileData(in, out, from, to, st.st_size);
        } catch (...) {
            ::close(in);
            ::close(out);
            throw;
        }
        ::fchmod(out, st.st_mode & 07777);
        ::futimens(out, times);
        ::close(in);
        if (::close(out) != 0)
            failWith(errno, to);
        return;
    }
    default:
        throw FileSystemError(QStringLiteral("Cannot copy a special file (pipe, socket or device)"),
                              shown(from), EINVAL);
    }
}

// Opens a folder of the user's own to its owner (u+rwx) once it refuses to
// let its items be listed or removed: it is being removed itself, and the
// owner could make the same change by hand. A folder of anyone else, or a
// link, is never changed; and only once, as a second refusal is a real one.
class FolderOpener
{
public:
    FolderOpener(const QByteArray& folder, const struct stat& st) : m_folder(folder), m_st(st) {}

    bool openAfter(int code)
    {
        if (m_tried || (code != EACCES && code != EPERM) || m_st.st_uid != ::geteuid())
            return false;
        m_tried = true;
        return ::fchmodat(AT_FDCWD, m_folder.constData(), (m_st.st_mode & 07777) | S_IRWXU,
                          AT_SYMLINK_NOFOLLOW) == 0;
    }

    // Runs `step` (a call on an item in the folder, 0 on success), once more
    // after opening the folder when it was refused; the error code, or 0.
    template<typename Step>
    int attempt(Step step)
    {
        for (;;) {
            if (step() == 0)
                return 0;
            const int code = errno;
            if (!openAfter(code))
                return code;
        }
    }

private:
    const QByteArray& m_folder;
    const struct stat& m_st;
    bool m_tried = false;
};

int removeEntry(const QByteArray& path, const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? ::rmdir(path.constData()) : ::unlink(path.constData());
}

// Removes everything in a folder, deepest first. An item gone meanwhile is
// gone as wanted.
void emptyFolder(const QByteArray& folder, const struct stat& st)
{
    FolderOpener opener(folder, st);
    std::vector<QByteArray> names;
    for (;;) {
        try {
            names = childrenOf(folder);
            break;
        } catch (const FileSystemError& e) {
            if (!opener.openAfter(e.code()))
                throw;
        }
    }
    for (const QByteArray& name : names) {
        const QByteArray child = joinNative(folder, name.constData());
        struct stat cst;
        int code = opener.attempt([&] { return ::lstat(child.constData(), &cst); });
        if (code == ENOENT)
            continue;
        if (code)
            failWith(code, child);
        if (S_ISDIR(cst.st_mode))
            emptyFolder(child, cst);
        code = opener.attempt([&] { return removeEntry(child, cst); });
        if (code && code != ENOENT)
            failWith(code, child);
    }
}

// Deletes a file, link or whole tree without following links. The folder
// holding `path` is left as it is: it is not being removed.
void removeTree(const QByteArray& path)
{
    const struct stat st = lstatOrFail(path);
    if (S_ISDIR(st.st_mode))
        emptyFolder(path, st);
    if (removeEntry(path, st) != 0)
        failWith(errno, path);
}

// Why `folder` would refuse to let its items go, before trying: 0 when it
// would not. Removing needs write and search permission on the folder; a
// folder of the user's own counts as open where `ownCounts` (removeTree
// opens it), unless its file system is read-only.
int refusalOf(const QByteArray& folder, const struct stat& st, bool ownCounts)
{
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return 0;
    const int code = errno;
    if (code != EACCES)
        return code;
    return ownCounts && st.st_uid == ::geteuid() ? 0 : EACCES;
}

// In a sticky folder (as /tmp) only the owner of the folder or of the item,
// or root, may remove the item.
bool stickyKeeps(const struct stat& folder, const struct stat& item)
{
    const uid_t me = ::geteuid();
    return (folder.st_mode & S_ISVTX) && me != 0 && folder.st_uid != me && item.st_uid != me;
}

void checkContentsRemovable(const QByteArray& folder, const struct stat& st)
{
    const std::vector<QByteArray> names = childrenOf(folder);
    if (names.empty())
        return;
    if (const int code = refusalOf(folder, st, true))
        failWith(code, folder);
    for (const QByteArray& name : names) {
        const QByteArray child = joinNative(folder, name.constData());
        const struct stat cst = lstatOrFail(child);
        if (stickyKeeps(st, cst))
            failWith(EACCES, folder);
        if (S_ISDIR(cst.st_mode))
            checkContentsRemovable(child, cst);
    }
}

// Fails, changing nothing, unless removeTree could remove `path` whole as
// things are now; the folder that would refuse is named.
void checkRemovable(const QByteArray& path, const QByteArray& parent)
{
    const struct stat st = lstatOrFail(path);
    const QByteArray holder = parent.isEmpty() ? QByteArray(".") : parent;
    struct stat hst;
    if (::stat(holder.constData(), &hst) != 0)
        failWith(errno, holder);
    if (const int code = refusalOf(holder, hst, false))
        failWith(code, holder);
    if (stickyKeeps(hst, st))
        failWith(EACCES, holder);
    if (S_ISDIR(st.st_mode))
        checkContentsRemovable(path, st);
}

// Puts back into `source` what is missing there from its verified copy, and
// gives each folder the mode and times it had (removing may have opened it,
// and emptying it changed its times), deepest first.
void restoreFrom(const QByteArray& copy, const QByteArray& source)
{
    const struct stat cst = lstatOrFail(copy);
    struct stat sst;
    if (::lstat(source.constData(), &sst) != 0) {
        if (errno != ENOENT)
            failWith(errno, source);
        copyTree(copy, source);
        return;
    }
    if (!S_ISDIR(cst.st_mode) || !S_ISDIR(sst.st_mode))
        return;
    for (const QByteArray& name : childrenOf(copy))
        restoreFrom(joinNative(copy, name.constData()), joinNative(source, name.constData()));
    const timespec times[2] = {cst.st_atim, cst.st_mtim};
    if (::fchmodat(AT_FDCWD, source.constData(), cst.st_mode & 07777, AT_SYMLINK_NOFOLLOW) != 0)
        failWith(errno, source);
    ::utimensat(AT_FDCWD, source.constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Makes the missing folders of `path`, noting each one made, shallowest first.
void makeFolders(const QByteArray& path, std::vector<QByteArray>& made)
{
    if (path.isEmpty())
        return;
    struct stat st;
    if (::stat(path.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            failWith(ENOTDIR, path);
        return;
    }
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0)
        makeFolders(path.left(slash), made);
    if (::mkdir(path.constData(), 0777) == 0)
        made.push_back(path);
    else if (errno != EEXIST)
        failWith(errno, path);
}

// Takes back the folders makeFolders made for work that then failed; one
// that is no longer empty is someone else's by now and stays.
void unmakeFolders(const std::vector<QByteArray>& made)
{
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        ::rmdir(it->constData());
}

QByteArray nativeParent(const QByteArray& path)
{
    QByteArray p = path;
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf('/');
    if (slash < 0)
        return {};
    return slash == 0 ? QByteArray("/") : p.left(slash);
}

// Where the system puts an item moved to `path`: each folder on the way
// resolved as the kernel resolves it (links followed, ".." taken from the
// real folder), a missing one as the plain folder the move makes, and the
// last name as written (a move never follows it). Nothing when that cannot
// be told: a dangling or looping link or a file on the way, a folder that
// cannot be searched, or "." or ".." as the last name.
std::optional<QByteArray> landingOf(const QByteArray& path)
{
    QList<QByteArray> parts = path.split('/');
    parts.removeAll(QByteArray());
    if (parts.isEmpty())
        return std::nullopt;
    const QByteArray name = parts.takeLast();
    if (name == "." || name == "..")
        return std::nullopt;
    QByteArray at("/");
    if (!path.startsWith('/')) {
        char* here = ::realpath(".", nullptr);
        if (!here)
            return std::nullopt;
        at = here;
        ::free(here);
    }
    for (const QByteArray& part : std::as_const(parts)) {
        if (part == ".")
            continue;
        if (part == "..") {
            at = nativeParent(at); // `at` holds no links, so this is its real parent
            continue;
        }
        const QByteArray next = joinNative(at, part.constData());
        struct stat st;
        if (::lstat(next.constData(), &st) != 0) {
            if (errno != ENOENT)
                return std::nullopt;
            at = next;
            continue;
        }
        char* real = ::realpath(next.constData(), nullptr);
        if (!real)
            return std::nullopt;
        at = real;
        ::free(real);
    }
    return joinNative(at, name.constData());
}

// The checked copy: the source is looked at whole first (so nothing changes
// when it holds something that cannot be copied), and a copy that fails or
// does not match its source is removed again.
void checkedCopy(const QByteArray& from, const QByteArray& to)
{
    if (existsNoFollow(to))
        failWith(EEXIST, to);
    const QString fromText = shown(from), toText = shown(to);
    // Also through a link on the way to the target: the copy would be read
    // back into itself until the path grew too long.
    bool intoItself = TrashPaths::inside(toText, fromText, PathStyle::posix);
    struct stat st;
    if (!intoItself && ::lstat(from.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        const std::optional<QByteArray> landing = landingOf(to);
        char* real = ::realpath(from.constData(), nullptr);
        intoItself =
            landing && real && TrashPaths::inside(shown(*landing), shown(real), PathStyle::posix);
        ::free(real);
    }
    if (intoItself)
        throw FileSystemError(QStringLiteral("Cannot copy a folder into itself"), toText, EINVAL);
    factsOf(from);
    try {
        copyTree(from, to);
        if (factsOf(to) != factsOf(from))
            throw FileSystemError(QStringLiteral("The copy does not match the original"), toText,
                                  EIO);
    } catch (...) {
        // The target did not exist before: all that is there now is ours.
        if (existsNoFollow(to)) {
            try {
                removeTree(to);
            } catch (...) {
            }
        }
        throw;
    }
}

} // namespace

// ---------------------------------------------------------------- text rules

bool TrashPaths::isValidUtf8(const char* data, qsizetype size)
{
    auto p = reinterpret_cast<const unsigned char*>(data);
    const auto end = p + size;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int n = utf8SequenceAt(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

QString TrashPaths::fromNative(const QByteArray& bytes)
{
    return decodeNames(bytes, true);
}

QString TrashPaths::displayName(const QByteArray& bytes)
{
    return decodeNames(bytes, false);
}

QByteArray TrashPaths::toNative(const QString& path)
{
    bool escaped = false;
    for (QChar c : path) {
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) {
            escaped = true;
            break;
        }
    }
    if (!escaped)
        return path.toUtf8();
    QByteArray out;
    out.reserve(path.size());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = path.at(i).unicode();
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out.append(char(c - 0xDC00));
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (QChar::isHighSurrogate(c) && j < n && QChar::isLowSurrogate(path.at(j).unicode()))
            ++j;
        out.append(QStringView(path).mid(i, j - i).toUtf8());
        i = j;
    }
    return out;
}

QString TrashPaths::nameOf(const QString& path, PathStyle style)
{
    qsizetype end = path.size();
    while (end > 0 && isSeparator(path.at(end - 1), style))
        --end;
    if (end == 0)
        return path;
    qsizetype start = end;
    while (start > 0 && !isSeparator(path.at(start - 1), style))
        --start;
    return path.mid(start, end - start);
}

QString TrashPaths::join(const QString& folder, const QString& name, PathStyle style)
{
    if (!folder.isEmpty() && isSeparator(folder.back(), style))
        return folder + name;
    return QString(folder % separatorOf(style) % name);
}

bool TrashPaths::inside(const QString& path, const QString& root, PathStyle style)
{
    const QString p = normalised(path, style);
    const QString r = normalised(root, style);
    return p == r || (p.size() > r.size() && p.startsWith(r) && p.at(r.size()) == QLatin1Char('/'));
}

QString TrashPaths::parentOf(const QString& path, PathStyle style)
{
    qsizetype end = path.size();
    while (end > 0 && isSeparator(path.at(end - 1), style))
        --end;
    while (end > 0 && !isSeparator(path.at(end - 1), style))
        --end;
    // Keep the separator of a top folder ("/", "C:\"), drop any other.
    qsizetype cut = end;
    while (cut > 0 && isSeparator(path.at(cut - 1), style))
        --cut;
    if (cut == 0)
        return end > 0 ? path.left(1) : QString();
    if (style == PathStyle::windows && cut == 2 && path.at(1) == QLatin1Char(':'))
        return path.left(3);
    return path.left(cut);
}

QString TrashPaths::numberedName(const QString& name, int n, qsizetype maxBytes)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot >= 1 ? name.left(dot) : name;
    QString ext = dot >= 1 ? name.mid(dot) : QString();
    const QString number = QStringLiteral(" (") % QString::number(n) % QStringLiteral(")");
    if (maxBytes > 0) {
        qsizetype room = maxBytes - toNative(number + ext).size();
        if (room < 1) {
            // An extension this long is no extension: shorten the whole name.
            base = name;
            ext.clear();
            room = maxBytes - toNative(number).size();
        }
        qsizetype size = toNative(base).size();
        while (size > room && !base.isEmpty()) {
            // Whole characters only: a surrogate pair is one, and so is each
            // escaped byte (a lone low surrogate, one native byte).
            const qsizetype last = base.size() - 1;
            const qsizetype cut =
                last > 0 && base.at(last).isLowSurrogate() && base.at(last - 1).isHighSurrogate()
                    ? 2
                    : 1;
            size -= toNative(base.right(cut)).size();
            base.chop(cut);
        }
    }
    return QString(base % number % ext);
}

QString TrashPaths::freeName(const QString& folder, const QString& name)
{
    // Not following links here: a dangling link still holds its name, and
    // treating it as free would let the new item replace it.
    QString candidate = join(folder, name);
    if (!existsNoFollow(toNative(candidate)))
        return candidate;
    // A name near the longest the file system takes has no room left for
    // the number; the candidate must still be a name the folder accepts.
    const long longest = ::pathconf(toNative(folder).constData(), _PC_NAME_MAX);
    const qsizetype maxBytes = longest > 0 ? qsizetype(longest) : NAME_MAX;
    for (int n = 2; existsNoFollow(toNative(candidate)); ++n)
        candidate = join(folder, numberedName(name, n, maxBytes));
    return candidate;
}

bool TrashPaths::landsInside(const QString& path, const QString& root)
{
    if (!inside(path, root))
        return false;
    // A link on the way may lead anywhere, whatever the text says.
    const std::optional<QByteArray> landing = landingOf(toNative(path));
    if (!landing)
        return false;
    char* real = ::realpath(toNative(root).constData(), nullptr);
    if (!real)
        return false;
    const QString realRoot = fromNative(QByteArray(real));
    ::free(real);
    return inside(fromNative(*landing), realRoot, PathStyle::posix);
}

TrashEntity TrashPaths::entity(const QString& path)
{
    TrashEntity e;
    e.path = path;
    struct stat st;
    if (::lstat(toNative(path).constData(), &st) != 0)
        return e;
    e.kind = S_ISDIR(st.st_mode) ? TrashEntity::Kind::folder : TrashEntity::Kind::file;
    e.link = S_ISLNK(st.st_mode);
    return e;
}

// ---------------------------------------------------------------- moving and copying

void TrashPaths::copyItemSync(const TrashEntity& entity, const QString& to)
{
    const QByteArray from = toNative(entity.path);
    if (!existsNoFollow(from))
        throw FileSystemError(QStringLiteral("It is gone"), entity.path, ENOENT);
    const QByteArray target = toNative(to);
    std::vector<QByteArray> made;
    try {
        makeFolders(nativeParent(target), made);
        checkedCopy(from, target);
    } catch (...) {
        unmakeFolders(made);
        throw;
    }
}

namespace {

void moveItem(const QByteArray& from, const QByteArray& to)
{
    // Never replace what is at the target: plain rename() would silently
    // overwrite a file there (or an empty folder).
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return;
    int code = errno;
    if (code == EINVAL && TrashPaths::inside(shown(to), shown(from), PathStyle::posix))
        throw FileSystemError(QStringLiteral("Cannot move a folder into itself"), shown(to),
                              EINVAL);
    if (code == EINVAL || code == ENOSYS) {
        // A file system without no-replace renames.
        if (existsNoFollow(to))
            failWith(EEXIST, to);
        if (::rename(from.constData(), to.constData()) == 0)
            return;
        code = errno;
    }
    // Only a move across file systems becomes copy-and-delete; any other
    // refusal (permissions, a busy item) is the caller's to report, since a
    // copy would fail the same way or, worse, half succeed.
    if (code != EXDEV)
        failWith(code, code == EEXIST ? to : from);
    // Whether the source can go is known before anything is copied: a
    // removal refused half way would leave the files split in two places.
    checkRemovable(from, nativeParent(from));
    checkedCopy(from, to);
    try {
        removeTree(from);
    } catch (const FileSystemError&) {
        // The tree changed since it was checked. The verified copy puts back
        // what is gone from the source, and only then is the copy removed, so
        // that one whole copy remains, where the user had it. Should putting
        // back fail, the copy is the one whole copy and stays.
        const std::exception_ptr failure = std::current_exception();
        try {
            restoreFrom(to, from);
            removeTree(to);
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
}

} // namespace

void TrashPaths::relocateSync(const QString& fromText, const QString& toText)
{
    const QByteArray from = toNative(fromText);
    const QByteArray to = toNative(toText);
    if (!existsNoFollow(from))
        throw FileSystemError(QStringLiteral("It is gone"), fromText, ENOENT);
    std::vector<QByteArray> made;
    try {
        makeFolders(nativeParent(to), made);
        moveItem(from, to);
    } catch (...) {
        unmakeFolders(made);
        throw;
    }
}

void TrashPaths::removeItemSync(const QString& path)
{
    removeTree(toNative(path));
}

QCoro::Task<void> TrashPaths::relocate(QString from, QString to)
{
    QCoro::Task<void> moving = offThread([from, to] { relocateSync(from, to); });
    co_await std::move(moving);
}

QCoro::Task<void> TrashPaths::copyItem(TrashEntity entity, QString to)
{
    QCoro::Task<void> copying = offThread([entity, to] { copyItemSync(entity, to); });
    co_await std::move(copying);
}

QCoro::Task<void> TrashPaths::removeItem(QString path)
{
    QCoro::Task<void> removing = offThread([path] { removeItemSync(path); });
    co_await std::move(removing);
}

void TrashPaths::setCopyHookForTesting(CopyHook hook)
{
    copyHook() = std::move(hook);
}

} // namespace norvo
