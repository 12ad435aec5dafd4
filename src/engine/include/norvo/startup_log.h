#pragma once
// Start-up timestamps, for finding where the time before the first frame goes.
//
// Off unless NORVO_LOG_STARTUP is set. Its value is the launch instant in
// seconds since the epoch (bash: NORVO_LOG_STARTUP=$EPOCHREALTIME prog), so
// that the time the loader spends before main() counts too; any other value
// (1) counts from main(). Each step writes one line on standard error:
//   startup:    123.4 ms  step
// Header-only, with Qt Core and Gui alone, so that the host, the application
// code and the start-up benchmark's minimal program measure the same way.

#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWindow>

namespace norvo::startup {

inline constexpr const char* kVariable = "NORVO_LOG_STARTUP";

inline bool enabled()
{
    static const bool on = qEnvironmentVariableIsSet(kVariable);
    return on;
}

inline double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

namespace detail {
// A launch instant any earlier than this is not one: the value is a plain switch.
inline constexpr double kEarliestLaunch = 1e9;

inline double launchSeconds()
{
    bool ok = false;
    const double value = qEnvironmentVariable(kVariable).toDouble(&ok);
    return ok && value > kEarliestLaunch ? value : 0.0;
}
} // namespace detail

// Called first thing in main(): without a launch instant, main() becomes the
// origin, written back so that the application library, loaded later into
// the same process, counts from the same instant.
inline void begin()
{
    if (!enabled() || detail::launchSeconds() > 0.0)
        return;
    qputenv(kVariable, QByteArray::number(nowSeconds(), 'f', 6));
}

inline void mark(const char* step)
{
    if (!enabled())
        return;
    const double launch = detail::launchSeconds();
    const double ms = launch > 0.0 ? (nowSeconds() - launch) * 1000.0 : 0.0;
    std::fprintf(stderr, "startup: %10.1f ms  %s\n", ms, step);
    std::fflush(stderr);
}

/** @brief Runs a step once a window has been exposed and painted: its first frame is on screen. */
class AfterFirstFrame : public QObject
{
public:
    // Watches `window` (shown, so that it has its native window); deletes
    // itself with the window or after its one run.
    static void run(QWindow* window, std::function<void()> step)
    {
        if (window && step)
            window->installEventFilter(new AfterFirstFrame(window, std::move(step)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // The first expose paints the whole window and flushes it to the
            // screen before it returns; a queued call runs right after that.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_step();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    AfterFirstFrame(QObject* parent, std::function<void()> step)
        : QObject(parent), m_step(std::move(step))
    {
    }

    std::function<void()> m_step;
};

// Marks "first frame on screen" for `window`. Watch last: steps queued
// after the same frame run in the order they were watched for, most recent
// first, and the mark must not wait for the others.
inline void markFirstFrame(QWindow* window)
{
    if (enabled())
        AfterFirstFrame::run(window, [] { mark("first frame on screen"); });
}

} // namespace norvo::startup
