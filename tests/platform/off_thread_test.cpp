#include <stdexcept>

#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/off_thread.h"
#include "support/run_sync.h"

using namespace norvo;
using norvo::test::runSync;
using norvo::test::waitUntilQuiet;

namespace {

struct OwnFailure
{
    int code;
};

TEST(OffThread, WorkRunsOnAnotherThreadAndItsResultComesBackToTheAwaiter)
{
    QThread* const caller = QThread::currentThread();
    auto task = [caller]() -> QCoro::Task<std::pair<bool, bool>> {
        QCoro::Task<QThread*> working = offThread([] { return QThread::currentThread(); });
        QThread* const worker = co_await std::move(working);
        co_return std::pair{worker != caller, QThread::currentThread() == caller};
    };
    const auto [elsewhere, backHome] = runSync(task());
    EXPECT_TRUE(elsewhere);
    EXPECT_TRUE(backHome);
}

TEST(OffThread, AFailureOfAnyTypeReachesTheAwaiter)
{
    EXPECT_THROW(runSync(offThread([]() -> int { throw OwnFailure{7}; })), OwnFailure);
    EXPECT_THROW(runSync(offThread([] { throw std::logic_error("no"); })), std::logic_error);
}

TEST(OffThreadThen, GivesTheResultToALivingGuardAndNothingToAGoneOne)
{
    auto alive = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    int heardByAlive = 0;
    bool heardByGone = false;
    std::atomic<bool> goneWorkRan = false;
    // The work waits for the guard to go: work done before the wait for it
    // began would be answered on the spot, while the guard still lived.
    QSemaphore gate;
    offThreadThen(
        alive.get(),
        [&] {
            gate.acquire();
            return 42;
        },
        [&](int v) { heardByAlive = v; }, QStringLiteral("test"));
    offThreadThen(
        gone.get(),
        [&] {
            gate.acquire();
            goneWorkRan = true;
        },
        [&] { heardByGone = true; }, QStringLiteral("test"));
    gone.reset();
    gate.release(2);
    // Both answers have come back through this thread's events by then.
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(heardByAlive, 42);
    EXPECT_TRUE(goneWorkRan);
    EXPECT_FALSE(heardByGone);
}

} // namespace
