#pragma once

#include <functional>

#include <QVariant>

#include <QCoroTask>

#include "norvo_ui/navigation/route.h"

class QWidget;

namespace norvo {

class Navigator;

/**
 * The app's top-level page stack above `context`: the outermost navigator
 * among `context` itself and its ancestors, or null when there is none (a
 * widget that is not inside the app's window).
 */
Navigator* topLevelNavigatorOf(const QWidget* context);

/**
 * Pushes a route of `kind` built by `builder` on the top-level navigator of
 * `context` and completes with the value it is closed with; a null value
 * means it was dismissed. With no navigator above `context` nothing is shown
 * and it completes at once with a null value.
 */
QCoro::Task<QVariant> pushNorvoModal(QWidget* context, Route::Kind kind, Route::Builder builder);

/**
 * Closes the route that holds `inside` with `value` (null: dismissed).
 * False when `inside` belongs to no route or that route is not on top.
 */
bool closeNorvoRoute(const QWidget* inside, const QVariant& value = {});

} // namespace norvo
