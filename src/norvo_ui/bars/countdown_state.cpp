/*
 * Counts down in fixed steps and turns the time left into whole seconds for display and for
 * assistive technology.
 */
#include "norvo_ui/bars/countdown_state.h"

namespace norvo {

bool CountdownState::tick()
{
    const int next = m_leftMs - kTickMs;
    // From 500 a tick leaves 250; the next gives 0, returns false and keeps 250.
    if (next <= 0)
        return false;
    m_leftMs = next;
    return true;
}

int CountdownState::secondsLeft() const
{
    // Integer ceiling: 1001..2000 ms read as 2 s.
    return m_leftMs <= 0 ? 0 : (m_leftMs + 999) / 1000;
}

QString CountdownState::text() const
{
    return QString::number(secondsLeft()) + QLatin1Char('s');
}

QString CountdownState::accessibleText() const
{
    const QString left = QString::number(secondsLeft()) + QStringLiteral(" seconds left");
    return m_paused ? QStringLiteral("Paused, ") + left : left;
}

} // namespace norvo
