#pragma once

#include <functional>

#include <QObject>

class QAbstractScrollArea;

namespace norvo {

/** @brief Pulling a list down past its top refreshes it.
 *
 * A desktop has no finger to pull with: scrolling up with the wheel or the
 * touchpad while the list is already at its top counts as the pull. */
class PullToRefresh : public QObject
{
public:
    // How far, in wheel units (120 a notch), the list must be pulled.
    static constexpr int kDistance = 240;

    static PullToRefresh* attach(QAbstractScrollArea* area, std::function<void()> onPull);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PullToRefresh(QAbstractScrollArea* area, std::function<void()> onPull);

    QAbstractScrollArea* m_area;
    std::function<void()> m_onPull;
    int m_pulled = 0;
};

} // namespace norvo
