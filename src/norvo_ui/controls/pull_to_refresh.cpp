/*
 * Watches the wheel events of a scroll area's viewport and runs a callback once enough upward
 * scrolling has added up at the top.
 */
#include "norvo_ui/controls/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace norvo {

PullToRefresh* PullToRefresh::attach(QAbstractScrollArea* area, std::function<void()> onPull)
{
    return new PullToRefresh(area, std::move(onPull));
}

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, std::function<void()> onPull)
    : QObject(area), m_area(area), m_onPull(std::move(onPull))
{
    area->viewport()->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QScrollBar* bar = m_area->verticalScrollBar();
        if (wheel->angleDelta().y() > 0 && bar->value() == bar->minimum()) {
            m_pulled += wheel->angleDelta().y();
            // Two notches of 120 reach 240 and fire; the sum then restarts, so another pull needs
            // the full distance.
            if (m_pulled >= kDistance) {
                m_pulled = 0;
                if (m_onPull)
                    m_onPull();
            }
        } else {
            // Scrolling down, or up from below the top, drops a half-finished pull.
            m_pulled = 0;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace norvo
