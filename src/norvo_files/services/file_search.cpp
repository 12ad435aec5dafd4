#include "norvo_files/services/file_search.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "norvo_files/services/private/dir_reader.h"
#include "norvo_trash/services/trash_paths.h"
#include "platform/debug_log.h"

namespace norvo::FileSearch {

namespace {

const QString kLog = QStringLiteral("files search");

// Each walker reads into a buffer of its own, of this size.
constexpr size_t kReadBuffer = 64 * 1024;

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

enum class Read { whole, full, stale };

// Reads one folder: its matching entries go to `hits` (no more than `room`
// of them: reading stops at once at the last), its folders to `folders`, both
// in the order read.
template <typename Stale>
Read readFolder(int fd, const QByteArray& dirPath, const Matcher& matcher, bool hideHidden,
                const Stale& stale, std::vector<char>& buffer, std::vector<Hit>& hits, size_t room,
                std::vector<QByteArray>& folders)
{
    const bool slash = dirPath.endsWith('/');
    size_t found = 0;
    Read read = Read::whole;
    const int error = detail::forEachEntry(fd, buffer, [&](const char* name, unsigned char type) {
        if (stale()) {
            read = Read::stale;
            return false;
        }
        if (hideHidden && name[0] == '.')
            return true;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                return true;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        if (type != DT_DIR && type != DT_REG)
            return true;
        const size_t length = std::strlen(name);
        const bool isMatch = matcher.matches(name, length);
        if (type != DT_DIR && !isMatch)
            return true;
        QByteArray path;
        path.reserve(dirPath.size() + qsizetype(length) + 1);
        path.append(dirPath);
        if (!slash)
            path.append('/');
        path.append(name, qsizetype(length));
        if (isMatch)
            hits.push_back({path, type == DT_DIR});
        if (type == DT_DIR)
            folders.push_back(std::move(path));
        if (isMatch && ++found >= room) {
            read = Read::full;
            return false;
        }
        return true;
    });
    if (error)
        debugLog(kLog, QString::fromLocal8Bit(std::strerror(error)) % QStringLiteral(" ") %
                           TrashPaths::fromNative(dirPath));
    return read;
}

/** An open folder that its subfolders waiting on the stack are opened from. */
struct OpenFolder
{
    int fd;
    std::atomic<int>& open;
    OpenFolder(int f, std::atomic<int>& counter) : fd(f), open(counter) { ++open; }
    ~OpenFolder()
    {
        ::close(fd);
        --open;
    }
};

struct Waiting
{
    QByteArray path;
    // Opening by name from the parent spares the kernel a lookup of the
    // whole path for every folder; the parent stays open until its last
    // subfolder is taken. Without a parent, the path is opened.
    std::shared_ptr<OpenFolder> parent;
    qsizetype nameAt = 0;
};

// Folders kept open for their subfolders: with last-found-first order at most
// one per level, so only a tree deeper than this falls back to whole paths.
constexpr int kMaxOpen = 128;

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

// Opens a waiting folder; -1 (logged) when it cannot be opened.
int openWaiting(Waiting& next)
{
    const int fd = next.parent
                       ? ::openat(next.parent->fd, next.path.constData() + next.nameAt, kOpenFlags)
                       : ::open(next.path.constData(), kOpenFlags);
    next.parent.reset();
    if (fd < 0)
        debugLog(kLog, QString::fromLocal8Bit(std::strerror(errno)) % QStringLiteral(" ") %
                           TrashPaths::fromNative(next.path));
    return fd;
}

// Takes the folder on top of `stack` into `next` and opens it; null when it
// cannot be opened.
std::shared_ptr<OpenFolder> openTop(std::vector<Waiting>& stack, std::atomic<int>& open,
                                    Waiting& next)
{
    next = std::move(stack.back());
    stack.pop_back();
    const int fd = openWaiting(next);
    return fd < 0 ? nullptr : std::make_shared<OpenFolder>(fd, open);
}

// Puts a read folder's subfolders on `stack`, each opened from it later.
void pushFolders(const Waiting& read, const std::shared_ptr<OpenFolder>& here,
                 std::vector<QByteArray>& folders, std::vector<Waiting>& stack)
{
    const qsizetype nameAt = read.path.size() + (read.path.endsWith('/') ? 0 : 1);
    const bool keep = here->open.load(std::memory_order_relaxed) <= kMaxOpen;
    for (QByteArray& f : folders)
        stack.push_back({std::move(f), keep ? here : nullptr, nameAt});
}

// Last folder found read first: the order that decides which results a
// search that reaches the limit keeps.
template <typename Stale>
bool walkInOrder(const QByteArray& top, const Matcher& matcher, bool hideHidden, const Stale& stale,
                 int limit, std::vector<Hit>& hits)
{
    std::atomic<int> open{0};
    std::vector<Waiting> stack;
    stack.push_back({top, nullptr, 0});
    std::vector<QByteArray> folders;
    std::vector<char> buffer(kReadBuffer);
    while (!stack.empty() && int(hits.size()) < limit) {
        Waiting next;
        const auto here = openTop(stack, open, next);
        if (!here)
            continue;
        folders.clear();
        if (readFolder(here->fd, next.path, matcher, hideHidden, stale, buffer, hits,
                       size_t(limit) - hits.size(), folders) == Read::stale)
            return false;
        pushFolders(next, here, folders, stack);
    }
    return true;
}

// Several walkers, each with its own stack, hand the oldest half of theirs
// to a shared pool only while another walker waits for work, so they rarely
// meet at the lock. Below the limit every matching entry is found whatever
// the order; a walk that reaches the limit reports `full` and is done again
// by walkInOrder, which decides which results are kept. False when stale.
template <typename Stale>
bool walkTogether(const QByteArray& top, const Matcher& matcher, bool hideHidden,
                  const Stale& stale, int limit, int threads, std::vector<Hit>& hits, bool& full)
{
    // Before the pool: folders left in it when a walk stops early still
    // count themselves out of `open` as the pool goes.
    std::atomic<int> open{0};
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Waiting> pool;
    int idle = 0;
    std::atomic<bool> done{false};
    bool wentStale = false;
    full = false;
    std::atomic<int> hungry{0};
    std::atomic<qsizetype> found{0};

    auto worker = [&](std::vector<Waiting> stack) {
        std::vector<Hit> mine;
        std::vector<QByteArray> folders;
        std::vector<char> buffer(kReadBuffer);
        for (;;) {
            if (stack.empty()) {
                std::unique_lock lock(mutex);
                ++idle;
                ++hungry;
                while (pool.empty() && !done) {
                    if (idle == threads) {
                        done = true;
                        wake.notify_all();
                        break;
                    }
                    wake.wait(lock);
                }
                --hungry;
                --idle;
                if (done)
                    break;
                stack.push_back(std::move(pool.back()));
                pool.pop_back();
            }
            Waiting next;
            const auto here = openTop(stack, open, next);
            if (!here)
                continue;
            folders.clear();
            const size_t before = mine.size();
            const Read read = readFolder(here->fd, next.path, matcher, hideHidden, stale, buffer,
                                         mine, size_t(limit), folders);
            const bool reached = found.fetch_add(qsizetype(mine.size() - before)) +
                                     qsizetype(mine.size() - before) >=
                                 limit;
            if (read == Read::stale || reached) {
                std::lock_guard lock(mutex);
                wentStale = wentStale || read == Read::stale;
                full = full || reached;
                done = true;
                wake.notify_all();
                break;
            }
            pushFolders(next, here, folders, stack);
            if (hungry.load(std::memory_order_relaxed) > 0 && stack.size() > 1) {
                std::lock_guard lock(mutex);
                const auto half = stack.begin() + qsizetype(stack.size() / 2);
                pool.insert(pool.end(), std::make_move_iterator(stack.begin()),
                            std::make_move_iterator(half));
                stack.erase(stack.begin(), half);
                wake.notify_all();
            }
            if (done.load(std::memory_order_relaxed)) // another walker ended the search
                break;
        }
        std::lock_guard lock(mutex);
        hits.insert(hits.end(), std::make_move_iterator(mine.begin()),
                    std::make_move_iterator(mine.end()));
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(worker, std::vector<Waiting>{});
    std::vector<Waiting> first;
    first.push_back({top, nullptr, 0});
    worker(std::move(first));
    for (std::thread& t : helpers)
        t.join();
    return !wentStale;
}

// A hit as a row, with its status read.
FileRow rowOf(const Hit& hit)
{
    FileRow row;
    const qsizetype cut = hit.path.lastIndexOf('/');
    row.folder = TrashPaths::fromNative(cut > 0 ? hit.path.left(cut) : QByteArray("/"));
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
    return row;
}

} // namespace

Outcome walk(const QString& folder, const QString& needle, bool hideHidden,
             const std::atomic<int>& pass, int wanted, int limit)
{
    Outcome out;
    const Matcher matcher(needle);
    const QByteArray top = TrashPaths::toNative(folder);
    std::vector<Hit> hits;
    auto stale = [&] { return pass.load(std::memory_order_relaxed) != wanted; };

    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 2);
    bool full = false;
    bool fresh = threads > 1
                     ? walkTogether(top, matcher, hideHidden, stale, limit, threads, hits, full)
                     : walkInOrder(top, matcher, hideHidden, stale, limit, hits);
    if (fresh && full) {
        hits.clear();
        fresh = walkInOrder(top, matcher, hideHidden, stale, limit, hits);
    }
    if (!fresh || stale()) {
        out.stopped = true;
        return out;
    }

    // Statuses are read once the walk is done, for the results only.
    out.found.reserve(qsizetype(hits.size()));
    for (const Hit& hit : hits)
        out.found.append(rowOf(hit));
    out.stopped = stale();
    return out;
}

QString needleOf(const QString& query)
{
    return query.trimmed().toLower();
}

} // namespace norvo::FileSearch
