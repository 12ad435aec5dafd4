#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QTimer>

namespace norvo::test {

/** @brief A look at the state of things, taken when a precise timer of the test falls due.
 *
 * Timers of one thread fire in the order they fall due, however late the event
 * loop comes to them. A look due before a timer under test therefore sees
 * what was there before that timer fired, on a quick machine and on a busy
 * one alike: the order is the test's, not the machine's. A look is due before
 * a timer when it was started no later and for a shorter time (a coarse timer
 * may fire up to 5% early: leave it that much room). */
template <typename T> class TimedLook
{
public:
    explicit TimedLook(std::function<T()> look) : m_look(std::move(look))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_seen = m_look(); });
    }

    void start(std::chrono::milliseconds after)
    {
        m_seen.reset();
        m_timer.start(after);
    }

    // What the look saw; nothing while it is not yet due.
    const std::optional<T>& seen() const { return m_seen; }

private:
    std::function<T()> m_look;
    QTimer m_timer;
    std::optional<T> m_seen;
};

} // namespace norvo::test
