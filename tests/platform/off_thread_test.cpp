#include <stdexcept>

#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "platform/off_thread.h"
#include "support/run_sync.h"

using namespace norvo;
using norvo::test::runSync;
using norvo::test::waitUntil;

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
    offThreadThen(
        alive.get(), [] { return 42; }, [&](int v) { heardByAlive = v; }, QStringLiteral("test"));
    offThreadThen(
        gone.get(), [&] { goneWorkRan = true; }, [&] { heardByGone = true; },
        QStringLiteral("test"));
    // Answers come back through this thread's events, none of which has run yet.
    gone.reset();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(waitUntil([&] { return heardByAlive == 42; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(goneWorkRan);
    EXPECT_FALSE(heardByGone);
}

} // namespace
