/*
 * Owns the stack of routes and keeps the widgets on screen in line with it. Pages sit in a stacked
 * layout that shows one at a time, while other kinds are laid over the navigator by hand. Each
 * change follows the same path: alter m_routes, let showTop() settle what is visible, tell the
 * observers, then emit stackChanged. Routes that leave go through take(), which detaches them, and
 * finish(), which answers their waiters and schedules deletion, so observers can still read a
 * route while being told of it.
 */
#include "norvo_ui/navigation/navigator.h"

#include <algorithm>

#include <QKeyEvent>
#include <QStackedLayout>
#include <QTimer>

#include "norvo_ui/navigation/nav_history.h"

namespace norvo {

Navigator::Navigator(QWidget* parent) : QWidget(parent), m_pages(new QStackedLayout(this))
{
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->setStackingMode(QStackedLayout::StackOne);
}

Navigator::~Navigator()
{
    m_observers.clear();
    // Routes go top first, as they were stacked.
    while (!m_routes.empty())
        m_routes.pop_back();
}

void Navigator::addObserver(NavigatorObserver* observer)
{
    // Adding the same observer twice has no effect, so it is told once per change.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void Navigator::removeObserver(NavigatorObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

template<typename Call>
void Navigator::tellObservers(Call call)
{
    // Copied: an observer may remove itself while being told.
    const auto observers = m_observers;
    for (auto* observer : observers)
        call(observer);
}

Route* Navigator::top() const
{
    return m_routes.empty() ? nullptr : m_routes.back().get();
}

std::vector<Route*> Navigator::routes() const
{
    std::vector<Route*> result;
    for (const auto& r : m_routes)
        result.push_back(r.get());
    return result;
}

Route* Navigator::below(const Route* route) const
{
    // Starts at 1 because the first route has nothing below it; that route and an unknown one both
    // give null.
    for (size_t i = 1; i < m_routes.size(); ++i) {
        if (m_routes[i].get() == route)
            return m_routes[i - 1].get();
    }
    return nullptr;
}

bool Navigator::contains(const Route* route) const
{
    return std::any_of(m_routes.begin(), m_routes.end(),
                       [route](const auto& r) { return r.get() == route; });
}

Navigator* Navigator::of(const QWidget* widget)
{
    // The search starts at the parent, so a navigator passed in finds the one around it, not
    // itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w))
            return navigator;
    }
    return nullptr;
}

Route* Navigator::push(std::unique_ptr<Route> route)
{
    Route* previous = top();
    Route* pushed = route.get();
    // The route joins the stack before install() runs its builder. During the build top() is
    // already the new route, but its widget() is still null, which is why showTop() skips null
    // widgets.
    m_routes.push_back(std::move(route));
    pushed->install(this);
    QWidget* widget = pushed->widget();
    if (pushed->isPage()) {
        m_pages->addWidget(widget);
    } else {
        layOver(widget);
    }
    showTop();
    tellObservers([&](NavigatorObserver* o) { o->didPush(pushed, previous); });
    Q_EMIT stackChanged();
    return pushed;
}

Route* Navigator::pushPage(Route::Builder builder, Route::Settings settings)
{
    return push(std::make_unique<Route>(Route::Kind::page, std::move(builder), std::move(settings)));
}

QCoro::Task<QVariant> Navigator::pushAndWait(std::unique_ptr<Route> route)
{
    // The push happens during the call itself, as QCoro tasks start at once; only the wait for the
    // answer is suspended.
    Route* pushed = push(std::move(route));
    co_return co_await pushed->result();
}

void Navigator::layOver(QWidget* widget)
{
    widget->setParent(this);
    widget->setGeometry(rect());
    widget->raise();
    widget->show();
}

void Navigator::keyPressEvent(QKeyEvent* event)
{
    Route* top = m_routes.empty() ? nullptr : m_routes.back().get();
    // Dialogs and sheets close themselves on Escape; only a page goes back here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && top &&
        top->isPage() && top->widget() && NavHistory::instance().canBack(top->widget())) {
        // back() goes through maybePop(), so the page's guard may still refuse. The key counts as
        // handled either way.
        NavHistory::instance().back(top->widget());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The stacked layout resizes the pages; whatever lies over them is in no layout and would keep
    // its old size.
    for (const auto& route : m_routes) {
        if (!route->isPage() && route->widget())
            route->widget()->setGeometry(rect());
    }
}

void Navigator::showTop()
{
    // The topmost page fills the navigator; only what lies over it shows.
    size_t topPage = 0;
    // With page A, a dialog, page B and a menu on the stack, topPage ends at 2: B is current, the
    // dialog below it is hidden and the menu is shown. Raising in stack order keeps later overlays
    // above earlier ones.
    for (size_t i = 0; i < m_routes.size(); ++i) {
        if (m_routes[i]->isPage())
            topPage = i;
    }
    for (size_t i = 0; i < m_routes.size(); ++i) {
        QWidget* widget = m_routes[i]->widget();
        if (!widget)
            continue;
        if (m_routes[i]->isPage()) {
            if (i == topPage)
                m_pages->setCurrentWidget(widget);
        } else {
            widget->setVisible(i > topPage);
            if (i > topPage)
                widget->raise();
        }
    }
}

std::unique_ptr<Route> Navigator::take(Route* route)
{
    auto it = std::find_if(m_routes.begin(), m_routes.end(),
                           [route](const auto& r) { return r.get() == route; });
    if (it == m_routes.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the route. The caller now owns it;
    // its widget is hidden but not yet deleted.
    std::unique_ptr<Route> taken = std::move(*it);
    m_routes.erase(it);
    if (QWidget* widget = taken->widget()) {
        if (taken->isPage())
            m_pages->removeWidget(widget);
        widget->hide();
    }
    showTop();
    return taken;
}

void Navigator::finish(std::unique_ptr<Route> route, const QVariant& result)
{
    Route* raw = route.release();
    // The result is posted to its waiter before the widget's deletion, so
    // the waiter goes on first: a page's teardown can be slow (a media
    // player stopping its pipeline takes tens of milliseconds) and is not
    // the user's wait. The route lives until the end of this turn of the
    // event loop so that whoever was told of the change can still read it.
    raw->complete(result);
    if (QWidget* widget = raw->widget())
        widget->deleteLater();
    // Queued after the widget's deletion, so the widget normally goes first. The route holds it
    // through a QPointer, which is null by then, and its destructor does not delete it twice.
    raw->deleteLater();
    Q_EMIT stackChanged();
}

bool Navigator::pop(const QVariant& result)
{
    if (!canPop())
        return false;
    return popRoute(top(), result);
}

bool Navigator::popRoute(Route* route, const QVariant& result)
{
    // The first route is never popped, so there is still a route on top to report as previous.
    if (!route || route != top() || m_routes.size() <= 1)
        return false;
    auto taken = take(route);
    Route* previous = top();
    // Told before finish() completes the route: NavHistory::didPop connects to completed here, and
    // drops its entry if the route then closes with a value.
    tellObservers([&](NavigatorObserver* o) { o->didPop(taken.get(), previous); });
    finish(std::move(taken), result);
    return true;
}

QCoro::Task<bool> Navigator::maybePop(QVariant result)
{
    // The guard may take its time, for example to ask the user, and the navigator or the route can
    // be gone when it answers. popRoute() checks again that the route is still on top, so one
    // covered meanwhile stays.
    QPointer<Navigator> self(this);
    QPointer<Route> route(top());
    if (!route || !canPop())
        co_return false;
    const bool allowed = co_await route->willPop();
    if (!self || !route || !allowed)
        co_return false;
    co_return popRoute(route, result);
}

void Navigator::removeRoute(Route* route)
{
    // Looked up before take(), since below() finds nothing for a route that has left the stack.
    Route* previous = below(route);
    auto taken = take(route);
    if (!taken)
        return;
    tellObservers([&](NavigatorObserver* o) { o->didRemove(taken.get(), previous); });
    finish(std::move(taken), {});
}

void Navigator::replace(Route* oldRoute, std::unique_ptr<Route> newRoute)
{
    auto it = std::find_if(m_routes.begin(), m_routes.end(),
                           [oldRoute](const auto& r) { return r.get() == oldRoute; });
    if (it == m_routes.end() || !newRoute)
        return;
    Route* added = newRoute.get();
    // Replacing B with D in A, B, C gives A, D, B, C, and take() then leaves A, D, C. The
    // insertion invalidates the iterator, so take() searches by pointer again. Its showTop() also
    // hides D if it is an overlay under a higher page.
    m_routes.insert(it, std::move(newRoute));
    added->install(this);
    if (added->isPage())
        m_pages->addWidget(added->widget());
    else
        layOver(added->widget());
    auto taken = take(oldRoute);
    tellObservers([&](NavigatorObserver* o) { o->didReplace(added, taken.get()); });
    finish(std::move(taken), {});
}

} // namespace norvo
