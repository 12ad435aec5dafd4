#include "norvo_files/services/folder_walk_core.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "norvo_files/services/private/dir_reader.h"
#include "norvo_trash/services/trash_paths.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace norvo {

void rollUp(std::vector<WalkNode>& nodes, const std::function<void(int, FolderTotals)>& report)
{
    for (int i = int(nodes.size()) - 1; i >= 1; --i) {
        WalkNode& node = nodes[size_t(i)];
        WalkNode& parent = nodes[size_t(node.parent)];
        parent.own.bytes += node.own.bytes;
        parent.own.files += node.own.files;
        if (node.depth <= 3 && report)
            report(i, node.own);
    }
}

namespace {

struct Pending
{
    int index;
    int depth;
    QByteArray path;
};

// The state both walking threads share. Everything in it is touched under
// `lock`, once per folder: reading a folder and the status calls of its
// files happen outside, so the two threads overlap on the slow part.
class SharedWalk
{
public:
    SharedWalk(QByteArray root, bool withSizes, const WalkProgress& progress, bool keepPaths,
               const std::atomic<bool>* stop)
        : m_withSizes(withSizes), m_progress(progress), m_keepPaths(keepPaths), m_stop(stop)
    {
        m_nodes.push_back({});
        m_paths.push_back(root);
        m_stack.push_back({0, 0, std::move(root)});
    }

    void work()
    {
        std::vector<char> buffer;
        std::vector<QByteArray> subfolders;
        for (;;) {
            Pending job;
            {
                std::unique_lock guard(m_lock);
                m_ready.wait(guard, [&] { return !m_stack.empty() || m_busy == 0; });
                if (m_stack.empty())
                    return; // nothing queued and nobody left who could queue more
                job = std::move(m_stack.back());
                m_stack.pop_back();
                ++m_busy;
            }
            subfolders.clear();
            FolderTotals own;
            const bool listed = !(m_stop && m_stop->load(std::memory_order_relaxed)) &&
                                readFolder(job, buffer, own, subfolders);
            {
                std::lock_guard guard(m_lock);
                if (listed) {
                    m_nodes[size_t(job.index)].own = own;
                    m_running.bytes += own.bytes;
                    m_running.files += own.files;
                    for (QByteArray& path : subfolders) {
                        const int index = int(m_nodes.size());
                        m_nodes.push_back({job.index, job.depth + 1, {}});
                        if (m_keepPaths)
                            m_paths.push_back(job.depth + 1 <= 3 ? path : QByteArray());
                        m_stack.push_back({index, job.depth + 1, std::move(path)});
                    }
                } else {
                    m_nodes[size_t(job.index)].own.error = own.error;
                }
                --m_busy;
            }
            m_ready.notify_all();
            if (listed && m_progress) {
                // The totals are read under the progress lock: a snapshot
                // taken before it could reach the caller after a newer one
                // from the other thread, and the totals shown would go back.
                std::lock_guard guard(m_progressLock);
                FolderTotals running;
                {
                    std::lock_guard totals(m_lock);
                    running = m_running;
                }
                m_progress(running);
            }
        }
    }

    FolderTotals running() const { return m_running; }
    std::vector<WalkNode>& nodes() { return m_nodes; }
    const QByteArray& pathOf(int index) const { return m_paths[size_t(index)]; }

private:
    bool readFolder(const Pending& job, std::vector<char>& buffer, FolderTotals& own,
                    std::vector<QByteArray>& subfolders)
    {
        // The walked folder itself may be reached through a link (the user
        // opened it that way); nothing below it is followed.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (job.depth > 0 ? O_NOFOLLOW : 0);
        const int fd = ::open(job.path.constData(), flags);
        if (fd < 0) {
            own.error = errno;
            return false;
        }
        auto childPath = [&](const char* name) {
            QByteArray p = job.path;
            if (!p.endsWith('/'))
                p.append('/');
            return p.append(name);
        };
        detail::forEachEntry(fd, buffer, [&](const char* name, unsigned char type) {
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    return;
                if (S_ISDIR(st.st_mode)) {
                    subfolders.push_back(childPath(name));
                } else if (S_ISREG(st.st_mode)) {
                    ++own.files;
                    if (m_withSizes)
                        own.bytes += st.st_size;
                }
                return;
            }
            if (type == DT_DIR) {
                subfolders.push_back(childPath(name));
            } else if (type == DT_REG) {
                ++own.files; // counted even when its length cannot be read
                if (m_withSizes) {
                    struct stat st;
                    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                        own.bytes += st.st_size;
                }
            }
        });
        ::close(fd);
        return true;
    }

    const bool m_withSizes;
    const WalkProgress& m_progress;
    const bool m_keepPaths;
    const std::atomic<bool>* m_stop;

    std::mutex m_lock;
    std::condition_variable m_ready;
    std::vector<Pending> m_stack; // last in, first out: the walk goes deep first
    std::vector<WalkNode> m_nodes;
    std::vector<QByteArray> m_paths; // of nodes up to depth 3, for `inside`
    FolderTotals m_running;
    int m_busy = 0;
    std::mutex m_progressLock;
};

} // namespace

FolderTotals walkFolderSync(const QString& path, bool withSizes, const WalkProgress& progress,
                            InsideTotals* inside, const std::atomic<bool>* stop)
{
    const bool wantInside = inside && withSizes;
    SharedWalk walk(TrashPaths::toNative(path), withSizes, progress, wantInside, stop);
    // Two threads: status calls wait on the kernel's inode cache and
    // locks, so a second thread nearly halves a warm walk on two cores.
    std::thread helper([&] { walk.work(); });
    walk.work();
    helper.join();
    if (wantInside) {
        auto& nodes = walk.nodes();
        rollUp(nodes, [&](int index, FolderTotals totals) {
            // The walked folder keeps the caller's text; below it, the names
            // as the walk saw them.
            inside->append({TrashPaths::fromNative(walk.pathOf(index)), totals});
        });
    }
    FolderTotals total = walk.running();
    total.error = walk.nodes().front().own.error; // roll-ups add sizes, never errors
    return total;
}

} // namespace norvo
