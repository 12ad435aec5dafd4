#pragma once

#include <functional>

#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace norvo {

class NorvoBusyDot;
class NorvoPulse;

/**
 * @brief The confirm button editing pages put among their bar actions ("OK",
 * "Done"): a filled button with a check mark that shows a busy dot while the
 * page works and, when strong, turns green and pulses.
 */
class NorvoBarConfirm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinHeight = 40;
    static constexpr int kPulseMs = 1200;
    static constexpr QRgb kStrongFill = 0xFF2E7D32;

    /** Without `onPressed` the button is disabled. */
    explicit NorvoBarConfirm(const QString& label, std::function<void()> onPressed = {},
                             QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    /** While busy the label gives way to a busy dot and the button is disabled. */
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    /** The emphasised look: green, bold, pulsing. */
    void setStrong(bool strong);
    bool isStrong() const { return m_strong; }

    QPushButton* button() const { return m_button; }
    /** The pulse around the button while strong, else null. */
    NorvoPulse* pulse() const { return m_pulse; }
    NorvoBusyDot* busyDot() const { return m_dot; }

private:
    void refresh();

    QString m_label;
    std::function<void()> m_onPressed;
    bool m_busy = false;
    bool m_strong = false;
    QHBoxLayout* m_row;
    QPushButton* m_button;
    NorvoBusyDot* m_dot;
    NorvoPulse* m_pulse = nullptr; // a child while strong
};

} // namespace norvo
