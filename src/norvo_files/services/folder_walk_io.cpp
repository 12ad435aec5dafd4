/*
 * Moves a blocking folder walk to another thread and resumes the awaiting coroutine with its
 * totals. A call with soFar starts a QThread whose messages are queued to a port object on the
 * calling thread; a call without it, or one whose worker left no result, goes through
 * walkWithoutProgress. Both routes run walkOnce, which hands the shared stop flag to the walk. The
 * callbacks run on the awaiting side, while the list of running threads and the time stamps are
 * shared between threads and guarded by mutexes.
 */
#include "norvo_files/services/folder_walk_io.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <QCoroFuture>

#include "platform/off_thread.h"

namespace norvo {

namespace {

std::atomic<bool> s_failNextWorker{false};
std::atomic<qint64> s_progressInterval{250000};
std::function<qint64()> s_clockForTesting; // read on the calling thread only
std::mutex s_stampsLock;
QList<qint64> s_stamps;

// Walks still running when the application quits are told to stop and
// waited for, so no walk touches freed statics during exit.
struct Quitting
{
    std::atomic<bool> stop{false};
    std::mutex lock;
    QList<QPointer<QThread>> threads;

    static Quitting& get()
    {
        // Allocated once and not deleted, so a walk that is still ending during exit can read the
        // stop flag.
        static Quitting* q = [] {
            auto* made = new Quitting;
            if (auto* app = QCoreApplication::instance()) {
                QObject::connect(app, &QCoreApplication::aboutToQuit, app, [made] {
                    // The flag goes up before the waits, or quitting would last as long as the
                    // longest walk.
                    made->stop = true;
                    std::lock_guard guard(made->lock);
                    for (const auto& t : made->threads)
                        if (t)
                            t->wait();
                });
            }
            return made;
        }();
        return *q;
    }
};

struct WalkResult
{
    FolderTotals totals;
    std::optional<InsideTotals> inside;
};

WalkResult walkOnce(const QString& path, bool withSizes, bool wantInside,
                    const WalkProgress& progress = {})
{
    WalkResult result;
    InsideTotals map;
    result.totals = walkFolderSync(path, withSizes, progress, wantInside ? &map : nullptr,
                                   &Quitting::get().stop);
    // An empty optional means that no map was gathered, as with sizes off, and inside is then not
    // called.
    if (wantInside && withSizes)
        result.inside = std::move(map);
    return result;
}

QCoro::Task<FolderTotals> walkWithoutProgress(QString path, bool withSizes, WalkInside inside)
{
    // Only this flag goes to the other thread; the callback itself stays here and runs after the
    // wait.
    const bool wantInside = bool(inside);
    QCoro::Task<WalkResult> walking =
        offThread([path, withSizes, wantInside] { return walkOnce(path, withSizes, wantInside); });
    const WalkResult result = co_await std::move(walking);
    if (result.inside && inside)
        inside(*result.inside);
    co_return result.totals;
}

} // namespace

void failNextWalkWorkerForTesting()
{
    s_failNextWorker = true;
}

void setWalkProgressIntervalForTesting(qint64 micros)
{
    s_progressInterval = micros;
}

void setWalkClockForTesting(std::function<qint64()> micros)
{
    s_clockForTesting = std::move(micros);
}

QList<qint64> walkProgressStampsForTesting()
{
    std::lock_guard guard(s_stampsLock);
    return s_stamps;
}

QCoro::Task<FolderTotals> walkFolder(QString path, bool withSizes, WalkSoFar soFar,
                                     WalkInside inside)
{
    Quitting& quitting = Quitting::get();
    if (!soFar)
        co_return co_await walkWithoutProgress(path, withSizes, inside);

    // The port: lives on this thread, so what the worker posts to it runs here.
    auto port = std::make_unique<QObject>();
    QPointer<QObject> portRef = port.get();
    // Shared with the worker's closure. It is written before the thread finishes and read after
    // the end notice, so it needs no lock.
    auto result = std::make_shared<std::optional<WalkResult>>();
    const bool wantInside = bool(inside);
    const bool fail = s_failNextWorker.exchange(false);
    // Copied here, so a clock replaced during the walk does not change this one.
    const std::function<qint64()> testClock = s_clockForTesting;

    QThread* worker = QThread::create([=] {
        if (fail)
            return;
        QElapsedTimer clock;
        clock.start();
        ProgressThrottle throttle(0, s_progressInterval);
        {
            std::lock_guard guard(s_stampsLock);
            s_stamps.clear();
        }
        auto send = [&](FolderTotals partial) {
            // Both clocks give microseconds. With an interval of 250000, calls at 100000, 260000,
            // 400000 and 510000 send the second and the fourth, since 510000 - 260000 reaches the
            // interval.
            const qint64 now = testClock ? testClock() : clock.nsecsElapsed() / 1000;
            if (!throttle.due(now))
                return;
            {
                std::lock_guard guard(s_stampsLock);
                s_stamps.append(now);
            }
            QMetaObject::invokeMethod(
                portRef, [soFar, partial] { soFar(partial); }, Qt::QueuedConnection);
        };
        try {
            *result = walkOnce(path, withSizes, wantInside, send);
        } catch (...) {
            // No result: the awaiting side walks again without progress.
        }
    });
    worker->setObjectName(QStringLiteral("folder size"));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    {
        std::lock_guard guard(quitting.lock);
        quitting.threads.append(worker);
    }
    // The end notice is queued to the port behind every progress message the
    // worker posted, so no partial total arrives after the result. It is
    // connected before the start: a quick walk may end at once.
    auto ended = std::make_shared<QPromise<void>>();
    QFuture<void> endNotice = ended->future();
    ended->start();
    QObject::connect(
        worker, &QThread::finished, port.get(), [ended] { ended->finish(); },
        Qt::QueuedConnection);
    worker->start();
    co_await endNotice;
    {
        std::lock_guard guard(quitting.lock);
        // Deleted threads leave null pointers behind. A worker that is not deleted yet stays
        // listed until a later walk sweeps the list.
        quitting.threads.removeAll(QPointer<QThread>());
    }
    // Empty when the worker threw or was made to fail. The new walk counts from the start.
    if (!*result)
        co_return co_await walkWithoutProgress(path, withSizes, inside);
    if ((*result)->inside && inside)
        inside(*(*result)->inside);
    co_return (*result)->totals;
}

} // namespace norvo
