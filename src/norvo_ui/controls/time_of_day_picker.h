#pragma once

#include <optional>

#include <QTime>
#include <QWidget>

#include <QCoroTask>

class QLabel;
class QToolButton;

namespace norvo {

/**
 * @brief A 12-hour clock setter in the app's look: hour and minute with
 * up and down arrows, and AM or PM.
 */
class TimeOfDayPicker : public QWidget
{
    Q_OBJECT
public:
    explicit TimeOfDayPicker(QTime initial, QWidget* parent = nullptr);

    QTime time() const { return m_time; }
    void setTime(QTime time);

Q_SIGNALS:
    void timeChanged(QTime time);

protected:
    void changeEvent(QEvent* event) override;

private:
    QToolButton* arrow(const QString& icon, const QString& tooltip, int hours, int minutes);
    QToolButton* half(const QString& label, bool afternoon);
    void step(int hours, int minutes);
    void show12Hour();
    void applyTheme();

    QTime m_time;
    QLabel* m_hour;
    QLabel* m_minute;
    QToolButton* m_am;
    QToolButton* m_pm;
};

/**
 * Asks for a time of day in a dialog set to `initial`; completes with the
 * time picked, or nothing when the user cancels or dismisses it.
 */
QCoro::Task<std::optional<QTime>> pickTimeOfDay(QWidget* context, QTime initial);

} // namespace norvo
