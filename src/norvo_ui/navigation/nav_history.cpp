#include "norvo_ui/navigation/nav_history.h"

#include <algorithm>

#include <QMetaObject>

namespace norvo {

NavHistory& NavHistory::instance()
{
    static NavHistory history;
    return history;
}

void NavHistory::attach(Navigator* navigator)
{
    if (m_navigator)
        m_navigator->removeObserver(this);
    m_navigator = navigator;
    if (m_navigator)
        m_navigator->addObserver(this);
}

void NavHistory::reset()
{
    attach(nullptr);
    m_ahead.clear();
    m_goingForward = false;
}

void NavHistory::notifyChanged()
{
    // Observer events arrive while the navigator is in the middle of its own
    // change; listeners hear of it once that change is complete.
    QMetaObject::invokeMethod(this, &NavHistory::changed, Qt::QueuedConnection);
}

void NavHistory::clearAhead()
{
    if (m_ahead.empty())
        return;
    m_ahead.clear();
    notifyChanged();
}

std::shared_ptr<NavHistory::Ahead> NavHistory::remake(const Route* route) const
{
    if (!route || !route->isPage() || !route->navigator())
        return nullptr;
    return std::make_shared<Ahead>(Ahead{route->navigator(), route->builder(), route->settings()});
}

void NavHistory::didPop(Route* route, Route*)
{
    if (!route->isPage())
        return;
    auto entry = remake(route);
    if (!entry) {
        clearAhead();
        return;
    }
    m_ahead.push_back(entry);
    notifyChanged();
    // A chooser closed with a value is done with: bringing it back would
    // ask again for something already answered.
    const std::weak_ptr<Ahead> weak = entry;
    const auto dropIfAnswered = [this, weak](const QVariant& result) {
        if (result.isNull())
            return;
        const auto it = std::find(m_ahead.begin(), m_ahead.end(), weak.lock());
        if (it == m_ahead.end() || !*it)
            return;
        m_ahead.erase(it);
        notifyChanged();
    };
    if (route->isCompleted())
        dropIfAnswered(route->resultValue());
    else
        connect(route, &Route::completed, this, dropIfAnswered, Qt::SingleShotConnection);
}

void NavHistory::didPush(Route* route, Route*)
{
    if (route->isPage() && !m_goingForward)
        clearAhead();
}

void NavHistory::didRemove(Route* route, Route*)
{
    if (route->isPage())
        clearAhead();
}

void NavHistory::didReplace(Route*, Route*)
{
    clearAhead();
}

bool NavHistory::canBack(const QWidget* context) const
{
    const Route* route = Route::of(context);
    if (!route || !route->navigator())
        return false;
    return route->navigator()->below(route) != nullptr || route->localHistoryEntries() > 0;
}

void NavHistory::back(const QWidget* context)
{
    if (!canBack(context))
        return;
    Navigator* navigator = Route::of(context)->navigator();
    // The page may refuse; nothing waits for its answer.
    auto popping = navigator->maybePop();
    Q_UNUSED(popping)
}

bool NavHistory::canForward(const QWidget*) const
{
    return !m_ahead.empty() && m_ahead.back()->navigator;
}

void NavHistory::forward(const QWidget* context)
{
    if (!canForward(context))
        return;
    const auto entry = m_ahead.back();
    m_ahead.pop_back();
    m_goingForward = true;
    try {
        // A fresh copy: nothing of the page's former state comes back.
        entry->navigator->push(
            std::make_unique<Route>(Route::Kind::page, entry->builder, entry->settings));
    } catch (...) {
        m_goingForward = false;
        throw;
    }
    m_goingForward = false;
    notifyChanged();
}

} // namespace norvo
