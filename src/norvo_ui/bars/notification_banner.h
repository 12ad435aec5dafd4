#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QWidget>

#include "norvo_ui/bars/notification_action.h"

class QLabel;
class QPushButton;

namespace norvo {

class NotificationCountdown;
class PopButton;

/**
 * @brief What the message bar shows: the message, the countdown (unless
 * sticky), "Dismiss" and, for an undoable step, "Undo". Laid across the top
 * of its overlay (the window it was shown in), above everything else there.
 */
class NotificationBanner : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString message;
        QColor background;
        QColor text;
        std::optional<NotificationAction> action;
        std::function<void()> onDismissed;
        bool sticky = false;
        int displayMs = 1000;
    };

    NotificationBanner(Content content, QWidget* overlay);

    /** What takes this banner off screen; its buttons and countdown call it, it never deletes
     * itself. */
    void setDismissOperation(std::function<void()> dismiss) { m_dismissOp = std::move(dismiss); }

    QString message() const { return m_content.message; }
    NotificationCountdown* countdown() const { return m_countdown; }
    QPushButton* dismissButton() const { return m_dismiss; }
    PopButton* actionButton() const { return m_actionButton; }

    /** Lays the banner over the overlay's full width with its top at `top`. */
    void place(int top);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Content m_content;
    std::function<void()> m_dismissOp;
    int m_top = 0;
    QLabel* m_message;
    NotificationCountdown* m_countdown = nullptr;
    QPushButton* m_dismiss;
    PopButton* m_actionButton = nullptr;
};

} // namespace norvo
