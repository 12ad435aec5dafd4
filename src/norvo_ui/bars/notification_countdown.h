#pragma once

#include <functional>

#include <QColor>
#include <QTimer>
#include <QWidget>

#include "norvo_ui/bars/countdown_state.h"

class QLabel;
class QToolButton;

namespace norvo {

/**
 * @brief The message bar's visible countdown: a pause/resume button and the
 * seconds left; at the end it calls its end operation once.
 */
class NotificationCountdown : public QWidget
{
    Q_OBJECT
public:
    NotificationCountdown(int totalMs, const QColor& colour, std::function<void()> onEnd,
                          QWidget* parent = nullptr);

    const CountdownState& state() const { return m_state; }
    /** Whether the 250 ms timer runs (not paused and not ended). */
    bool isRunning() const { return m_timer.isActive(); }

    QToolButton* button() const { return m_button; }
    QLabel* label() const { return m_label; }

    void setPaused(bool paused);
    /** One step of the 250 ms timer; public so that tests advance time without waiting. */
    void tick();

private:
    void refresh();

    CountdownState m_state;
    QColor m_colour;
    std::function<void()> m_onEnd;
    QTimer m_timer;
    QToolButton* m_button;
    QLabel* m_label;
};

} // namespace norvo
