/*
 * Keeps at most one current message banner for the whole process and decides when it appears,
 * where it sits and how it goes away. The static State holds that banner, its text and the
 * registered anchors, and all the functions work on it. Showing a message takes the old banner
 * down, builds a new one, hands it an operation that leads back to dismiss, and places it by the
 * latest usable anchor. The state has no locking and belongs to the GUI thread, like the widgets
 * it points to.
 */
#include "norvo_ui/bars/notification_bar.h"

#include <algorithm>
#include <vector>

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include "norvo_ui/bars/notification_banner.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/navigation/route.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

constexpr int kMsPerChar = 100;
constexpr int kShortestMs = 1000;
constexpr int kLongestMs = 4000;
constexpr int kBelowGap = 8;

struct Anchor
{
    // Becomes null by itself when the control is destroyed, so a forgotten anchor is skipped and
    // not followed.
    QPointer<QWidget> control;
    bool below = false;
};

struct State
{
    // Also becomes null if the window is destroyed with its banner. lastMessage is not cleared
    // then, so it counts only while current is set.
    QPointer<NotificationBanner> current;
    QString lastMessage;
    std::vector<Anchor> anchors;
};

State& state()
{
    static State s;
    return s;
}

// A control hidden on a page that is not the top page of its stack would place
// the bar over nothing the user sees.
bool onTopPage(const QWidget* control)
{
    const Route* route = Route::of(control);
    // A control outside any route or navigator has no page stack to be hidden in, so it counts as
    // being on top.
    if (!route || !route->navigator())
        return true;
    const std::vector<Route*> routes = route->navigator()->routes();
    // Searched from the back for the last route that is a page, so a route above it that is not a
    // page does not disqualify the anchor.
    const auto lastPage =
        std::find_if(routes.rbegin(), routes.rend(), [](const Route* r) { return r->isPage(); });
    return lastPage != routes.rend() && *lastPage == route;
}

} // namespace

// Ten characters or fewer give 1000 ms, 25 give 2500 ms, and 40 or more give 4000 ms.
int NotificationBar::timeFor(const QString& message)
{
    return std::clamp(static_cast<int>(message.size()) * kMsPerChar, kShortestMs, kLongestMs);
}

void NotificationBar::show(QWidget* context, const QString& message,
                           std::optional<NotificationAction> action,
                           std::function<void()> onDismissed, bool sticky)
{
    if (!context)
        return;
    QWidget* overlay = context->window();
    State& s = state();
    // A repeat leaves the banner and its remaining time alone. With an action it must be replaced,
    // since the new button carries its own operation.
    if (s.current && message == s.lastMessage && !action)
        return;

    const ColorScheme scheme = ThemeController::current().scheme;
    NotificationBanner::Content content;
    content.message = message;
    // A scheme without inverse colours gets the same effect by swapping its surface pair.
    content.background = scheme.inverseSurface.isValid() ? scheme.inverseSurface : scheme.onSurface;
    content.text = scheme.onInverseSurface.isValid() ? scheme.onInverseSurface : scheme.surface;
    content.action = std::move(action);
    content.onDismissed = std::move(onDismissed);
    content.sticky = sticky;
    content.displayMs = timeFor(message);

    // Replaced, not dismissed: its onDismissed stays uncalled.
    if (s.current)
        dismiss(s.current);

    auto* banner = new NotificationBanner(std::move(content), overlay);
    // The operation holds a weak pointer, so calling it after the banner is gone does nothing.
    QPointer<NotificationBanner> guard(banner);
    // Bound after construction so that the operation can name its own banner.
    banner->setDismissOperation([guard] {
        if (guard)
            NotificationBar::dismiss(guard);
    });
    s.current = banner;
    s.lastMessage = message;
    banner->place(anchorTop(overlay).value_or(0));
    banner->show();

    QAccessibleEvent announce(banner, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

void NotificationBar::dismiss(NotificationBanner* banner)
{
    State& s = state();
    // A banner that is no longer the current one must not clear the state of its successor.
    if (s.current == banner) {
        s.current = nullptr;
        s.lastMessage.clear();
    }
    // No parent means the banner was already dismissed and waits for deletion, so a second call
    // ends here.
    if (!banner->parentWidget())
        return;
    banner->hide();
    // Out of the window now, deleted later: the banner is often inside one of
    // its own button handlers.
    banner->setParent(nullptr);
    banner->deleteLater();
}

NotificationBanner* NotificationBar::current()
{
    return state().current;
}

QString NotificationBar::lastMessage()
{
    return state().current ? state().lastMessage : QString();
}

void NotificationBar::dismissCurrent()
{
    if (state().current)
        dismiss(state().current);
}

void NotificationBar::addAnchor(QWidget* control, bool below)
{
    // Removing first avoids duplicates and moves a control registered again to the end, where it
    // takes precedence.
    removeAnchor(control);
    state().anchors.push_back({control, below});
}

void NotificationBar::removeAnchor(QWidget* control)
{
    auto& anchors = state().anchors;
    // Entries whose control has been destroyed are dropped in the same pass.
    std::erase_if(anchors,
                  [control](const Anchor& a) { return !a.control || a.control == control; });
}

std::optional<int> NotificationBar::anchorTop(QWidget* overlay)
{
    const auto& anchors = state().anchors;
    for (auto it = anchors.rbegin(); it != anchors.rend(); ++it) {
        const QWidget* control = it->control;
        if (!control || !control->isVisible() || !onTopPage(control))
            continue;
        // The bar can only be placed against a control of its own window, and mapTo needs the
        // overlay to be an ancestor of the control.
        if (control->window() != overlay)
            continue;
        const int top = control->mapTo(overlay, QPoint(0, 0)).y();
        // A control at 100 with a height of 40 puts the bar at 148 when below is set, and at 100,
        // over the control, when it is not.
        return it->below ? top + control->height() + kBelowGap : top;
    }
    return std::nullopt;
}

} // namespace norvo
