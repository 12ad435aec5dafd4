#pragma once

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <QCoroTask>

namespace norvo::test {

// Handles the events that come, sleeping while none do. processEvents with a
// time limit never sleeps, and a loop of those spins a core that the awaited
// work (an FFmpeg run, a pool thread, a player's pipeline) needs on a small
// machine. The timer wakes the loop to look at what no event announces: a
// pool thread going idle, a deadline.
inline void handleEventsOrWait()
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(5);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs a task to completion on the current thread's event loop, with a
// deadline. Unlike QCoro::waitFor it neither hangs when the task throws nor
// when it never finishes: the exception is rethrown, the deadline throws.
template<typename T>
T runSync(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto wrapper = [&](QCoro::Task<T> t) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                result = true;
            } else {
                result = co_await std::move(t);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = wrapper(std::move(task));
    QDeadlineTimer deadline(timeout);
    while (!done && !deadline.hasExpired())
        handleEventsOrWait();
    if (!done)
        throw std::runtime_error("runSync: task did not finish before its deadline");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Polls `condition` while processing events until it holds or the deadline passes.
template<typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        handleEventsOrWait();
    }
    return true;
}

// Runs the event loop until every event posted to this thread before the call
// has been handled. Posted events are handled in order, so whatever was queued
// by then (a queued signal, a zero-time timer, the answer of a finished
// future) has had its turn: a test that shows something did NOT happen waits
// for this rather than for a time. What those events post in turn comes after
// the mark.
inline bool handlePosted(std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    // Shared: the mark may outlive a wait that gave up.
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return waitUntil([&] { return *reached; }, timeout);
}

// Runs the event loop until the global thread pool is idle and what it posted
// here has been handled, as often as it takes for both to hold at once. A
// chain going back and forth between the pool and this thread (a read off the
// thread, its answer here, a conversion off it again) has then run to its end.
inline bool waitUntilQuiet(std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const QDeadlineTimer deadline(timeout);
    const auto left = [&] {
        return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
    };
    const auto idle = [] { return QThreadPool::globalInstance()->activeThreadCount() == 0; };
    for (;;) {
        if (!waitUntil(idle, left()) || !handlePosted(left()))
            return false;
        if (idle())
            return true;
    }
}

} // namespace norvo::test
