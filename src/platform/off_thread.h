#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#include "platform/debug_log.h"

namespace norvo {

/** @brief Thrown to the awaiter of offThread when the pool dropped the work before it ran. */
class OffThreadCancelled : public std::runtime_error
{
public:
    OffThreadCancelled() : std::runtime_error("the background work was cancelled") {}
};

/** @brief Runs `work` on the global thread pool and completes with its result
 *  on the awaiting thread.
 *
 * Whatever `work` throws is thrown again to the awaiter, whatever its type.
 * The future awaited carries no value: awaiting a cancelled future that
 * holds one crashes, and an exception inside a future is not something the
 * coroutine library promises to carry, so the outcome travels beside it. */
template<typename Work>
auto offThread(Work work) -> QCoro::Task<std::invoke_result_t<Work&>>
{
    using Result = std::invoke_result_t<Work&>;
    struct Outcome
    {
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    QFuture<void> running = QtConcurrent::run([work = std::move(work), outcome]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                outcome->value = true;
            } else {
                outcome->value.emplace(work());
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    co_await running;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if (!outcome->value)
        throw OffThreadCancelled();
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome->value);
}

namespace detail {

template<typename Work, typename Then>
QCoro::Task<void> offThreadThen(QPointer<const QObject> guard, Work work, Then then, QString logPrefix)
{
    using Result = std::invoke_result_t<Work&>;
    try {
        if constexpr (std::is_void_v<Result>) {
            QCoro::Task<void> running = offThread(std::move(work));
            co_await std::move(running);
            if (guard)
                then();
        } else {
            QCoro::Task<Result> running = offThread(std::move(work));
            Result result = co_await std::move(running);
            if (guard)
                then(std::move(result));
        }
    } catch (const std::exception& e) {
        // Nobody awaits this task: a failure would otherwise vanish.
        debugLog(logPrefix, QString::fromUtf8(e.what()));
    }
}

} // namespace detail

/** @brief Runs `work` off the UI thread, then `then` with its result back on
 *  this thread, but only if `guard` still exists by then.
 *
 * For work whose result only matters to one object (a widget that may close
 * meanwhile). Nothing awaits it: a failure is written to the debug log under
 * `logPrefix`, and `then` is not called. */
template<typename Work, typename Then>
void offThreadThen(const QObject* guard, Work work, Then then, const QString& logPrefix)
{
    detail::offThreadThen(QPointer<const QObject>(guard), std::move(work), std::move(then), logPrefix);
}

} // namespace norvo
