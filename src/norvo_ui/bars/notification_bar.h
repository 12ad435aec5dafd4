#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "norvo_ui/bars/notification_action.h"

class QWidget;

namespace norvo {

class NotificationBanner;

/**
 * @brief The app's single transient message bar: every outcome the user must
 * see goes through show(). There is never more than one bar and no queue: a
 * new message replaces the one on screen at once.
 */
class NotificationBar
{
public:
    /**
     * Shows `message` at the top of the window holding `context`, for
     * timeFor(message) unless `sticky`. Returns at once. Does nothing without
     * a context, or when the same message is on screen and no action is given.
     * `onDismissed` runs only when the user presses "Dismiss".
     */
    static void show(QWidget* context, const QString& message,
                     std::optional<NotificationAction> action = std::nullopt,
                     std::function<void()> onDismissed = {}, bool sticky = false);

    /** 100 ms a character (UTF-16 code units), at least 1000 ms and at most 4000 ms. */
    static int timeFor(const QString& message);

    /** The bar on screen, or null. */
    static NotificationBanner* current();
    /** The message of the bar on screen; empty when there is none. */
    static QString lastMessage();
    /** Takes the bar on screen away without calling its `onDismissed`. */
    static void dismissCurrent();

    /**
     * Registers a control under (`below`) or over which the bar is placed while
     * that control is on screen on the top page; the latest registered wins.
     */
    static void addAnchor(QWidget* control, bool below);
    static void removeAnchor(QWidget* control);
    /** Where the bar's top goes inside `overlay` by the anchors; nothing when no anchor applies. */
    static std::optional<int> anchorTop(QWidget* overlay);

private:
    static void dismiss(NotificationBanner* banner);
};

} // namespace norvo
