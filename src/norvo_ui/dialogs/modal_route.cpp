/*
 * Pushes a modal route on the outermost navigator above a widget and suspends the caller until a
 * widget inside that route closes it, handing the closing value back through the coroutine.
 */
#include "norvo_ui/dialogs/modal_route.h"

#include <QPointer>
#include <QWidget>

#include "norvo_ui/navigation/navigator.h"

namespace norvo {

Navigator* topLevelNavigatorOf(const QWidget* context)
{
    Navigator* outermost = nullptr;
    // The walk does not stop at the first match: with one navigator nested in another, the later
    // assignment wins and the outer one is returned.
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w)))
            outermost = navigator;
    }
    return outermost;
}

QCoro::Task<QVariant> pushNorvoModal(QWidget* context, Route::Kind kind, Route::Builder builder)
{
    Navigator* navigator = topLevelNavigatorOf(context);
    if (!navigator)
        co_return QVariant();
    auto route = std::make_unique<Route>(kind, std::move(builder));
    QCoro::Task<QVariant> waiting = navigator->pushAndWait(std::move(route));
    const QVariant value = co_await std::move(waiting);
    co_return value;
}

bool closeNorvoRoute(const QWidget* inside, const QVariant& value)
{
    Route* route = Route::of(inside);
    if (!route)
        return false;
    Navigator* navigator = route->navigator();
    return navigator && navigator->popRoute(route, value);
}

} // namespace norvo
