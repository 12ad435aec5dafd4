#include "platform/detach.h"

#include <exception>

#include <QString>

#include "platform/debug_log.h"

namespace norvo {

namespace {

// Its parameters live in the coroutine's frame, so they outlive the call.
QCoro::Task<void> guarded(QCoro::Task<void> task, const char* logPrefix)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        debugLog(QString::fromLatin1(logPrefix), QString::fromUtf8(e.what()));
    }
}

} // namespace

void detach(QCoro::Task<void> task, const char* logPrefix)
{
    guarded(std::move(task), logPrefix);
}

} // namespace norvo
