#pragma once

#include <memory>
#include <vector>

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include "norvo_ui/navigation/route.h"

class QStackedLayout;

namespace norvo {

/** @brief Told of every change of a navigator's stack, as it happens. */
class NavigatorObserver
{
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(Route* route, Route* previous) { Q_UNUSED(route) Q_UNUSED(previous) }
    virtual void didPop(Route* route, Route* previous) { Q_UNUSED(route) Q_UNUSED(previous) }
    virtual void didRemove(Route* route, Route* previous) { Q_UNUSED(route) Q_UNUSED(previous) }
    virtual void didReplace(Route* newRoute, Route* oldRoute) { Q_UNUSED(newRoute) Q_UNUSED(oldRoute) }
};

/** @brief A stack of routes: the top page fills the navigator; dialogs, sheets and menus lie over it. */
class Navigator : public QWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    void addObserver(NavigatorObserver* observer);
    void removeObserver(NavigatorObserver* observer);

    // Builds the route's widget and shows it on top. The navigator owns the route.
    Route* push(std::unique_ptr<Route> route);
    Route* pushPage(Route::Builder builder, Route::Settings settings = {});
    // Pushes and completes with the value the route is closed with.
    QCoro::Task<QVariant> pushAndWait(std::unique_ptr<Route> route);

    // Pops the top route with a result, if there is one above the first.
    bool pop(const QVariant& result = {});
    // Pops unless the top route's guard refuses; true when it popped.
    QCoro::Task<bool> maybePop(QVariant result = {});
    // Pops `route` with a result when it is on top of the stack.
    bool popRoute(Route* route, const QVariant& result = {});
    void removeRoute(Route* route);
    void replace(Route* oldRoute, std::unique_ptr<Route> newRoute);

    bool canPop() const { return m_routes.size() > 1; }
    Route* top() const;
    std::vector<Route*> routes() const;
    // The route below `route`, or null.
    Route* below(const Route* route) const;
    bool contains(const Route* route) const;

    // The innermost navigator that holds `widget`, or null.
    static Navigator* of(const QWidget* widget);

Q_SIGNALS:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Escape that no control of the page took goes back, as the bar's back button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showTop();
    void layOver(QWidget* widget);
    std::unique_ptr<Route> take(Route* route);
    void finish(std::unique_ptr<Route> route, const QVariant& result);
    template<typename Call>
    void tellObservers(Call call);

    QStackedLayout* m_pages;
    std::vector<std::unique_ptr<Route>> m_routes;
    std::vector<NavigatorObserver*> m_observers;
};

} // namespace norvo
