#pragma once

#include <QString>

namespace norvo {

/**
 * @brief The notification bar's countdown as values: time left, paused or not,
 * and what it shows and reads; one tick takes 250 ms off.
 */
class CountdownState
{
public:
    static constexpr int kTickMs = 250;

    explicit CountdownState(int totalMs) : m_leftMs(totalMs) {}

    int leftMs() const { return m_leftMs; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

    /**
     * Takes one tick off; false when the time is up, in which case the time
     * left stays at its last value above zero (the bar is about to go).
     */
    bool tick();

    /** Whole seconds left, rounded up: 1.25 s shows as 2. */
    int secondsLeft() const;
    /** "2s". */
    QString text() const;
    /** "2 seconds left", or "Paused, 2 seconds left". */
    QString accessibleText() const;

private:
    int m_leftMs;
    bool m_paused = false;
};

} // namespace norvo
