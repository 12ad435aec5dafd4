/*
 * Fades one child in and out through an opacity effect driven by a looping animation. The show
 * event starts the loop; the hide event stops it and puts the opacity back to full, so the
 * animation follows the widget's visibility.
 */
#include "norvo_ui/controls/norvo_pulse.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace norvo {

namespace {
// The standard ease-in-out cubic, applied to each half of the breath.
qreal easeInOut(qreal t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(t);
}
} // namespace

// A period below 2 ms is raised to 2, so the loop has a positive duration. A null child is
// accepted and leaves the layout empty.
NorvoPulse::NorvoPulse(QWidget* child, int periodMs, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_period(std::max(2, periodMs))
    , m_effect(new QGraphicsOpacityEffect(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_effect->setOpacity(1.0);
    setGraphicsEffect(m_effect);
    m_breath.setStartValue(0.0);
    m_breath.setEndValue(1.0);
    m_breath.setDuration(m_period);
    m_breath.setLoopCount(-1);
    connect(&m_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const qreal phase = v.toReal();
        // Folds the 0 to 1 run into a triangle so the loop point shows no jump. Phase 0.25 gives
        // half 0.5 and opacity 0.675, phase 0.5 gives 1 and 0.35, phase 0.75 gives 0.5 again.
        const qreal half = phase < 0.5 ? phase * 2 : (1 - phase) * 2;
        m_effect->setOpacity(1.0 - (1.0 - kLowest) * easeInOut(half));
    });
}

qreal NorvoPulse::opacity() const
{
    return m_effect->opacity();
}

bool NorvoPulse::isRunning() const
{
    return m_breath.state() == QAbstractAnimation::Running;
}

void NorvoPulse::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_breath.state() != QAbstractAnimation::Running)
        m_breath.start();
}

void NorvoPulse::hideEvent(QHideEvent* event)
{
    // Nothing to see: no timer keeps waking the app.
    m_breath.stop();
    // Stopping leaves the effect at its last value, so it is reset by hand.
    m_effect->setOpacity(1.0);
    QWidget::hideEvent(event);
}

} // namespace norvo
