#include "norvo_ui/navigation/route.h"

#include <QCoroSignal>

#include "norvo_ui/navigation/navigator.h"

namespace norvo {

namespace {
const char* const kRouteProperty = "norvoRoute";
}

Route::Route(Kind kind, Builder builder, Settings settings)
    : m_kind(kind), m_builder(std::move(builder)), m_settings(std::move(settings))
{
}

Route::~Route()
{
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
    Q_EMIT completed(result);
}

QCoro::Task<QVariant> Route::result()
{
    if (m_completed)
        co_return m_result;
    const QVariant value = co_await qCoro(this, &Route::completed);
    co_return value;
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
