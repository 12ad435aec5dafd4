#include "norvo_ui/navigation/route.h"

#include <QCoroFuture>

#include "norvo_ui/navigation/navigator.h"

namespace norvo {

namespace {
const char* const kRouteProperty = "norvoRoute";
}

Route::Route(Kind kind, Builder builder, Settings settings)
    : m_kind(kind), m_builder(std::move(builder)), m_settings(std::move(settings)),
      m_answer(std::make_shared<QPromise<QVariant>>())
{
    m_answer->start();
}

Route::~Route()
{
    // Whoever waits for the answer of a route that goes unanswered (its
    // navigator closed with the window) is told "nothing", rather than left
    // waiting for ever. Its page is still whole while they hear it.
    complete({});
    if (m_widget)
        delete m_widget.data();
}

Navigator* Route::navigator() const
{
    return m_navigator;
}

void Route::install(Navigator* navigator)
{
    m_navigator = navigator;
    QWidget* widget = m_builder ? m_builder() : nullptr;
    if (!widget)
        widget = new QWidget;
    widget->setProperty(kRouteProperty, QVariant::fromValue<QObject*>(this));
    m_widget = widget;
}

QCoro::Task<bool> Route::willPop()
{
    if (!m_popGuard)
        co_return true;
    const auto guard = m_popGuard;
    co_return co_await guard();
}

void Route::complete(const QVariant& result)
{
    if (m_completed)
        return;
    m_completed = true;
    m_result = result;
    // Always a result before finishing: a future finished without one reads
    // as cancelled, which its waiters cannot await.
    m_answer->addResult(result);
    m_answer->finish();
    Q_EMIT completed(result);
}

QCoro::Task<QVariant> Route::result()
{
    if (m_completed)
        co_return m_result;
    const QFuture<QVariant> answer = m_answer->future();
    co_return co_await answer;
}

Route* Route::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kRouteProperty);
        if (v.isValid())
            return qobject_cast<Route*>(v.value<QObject*>());
    }
    return nullptr;
}

} // namespace norvo
