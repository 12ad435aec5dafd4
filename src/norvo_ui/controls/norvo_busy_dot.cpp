#include "norvo_ui/controls/norvo_busy_dot.h"

#include <cmath>

#include <QPainter>

#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
// One cycle of the arc growing and shrinking while the ring turns.
constexpr int kCycleMs = 1400;
} // namespace

NorvoBusyDot::NorvoBusyDot(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kSize, kSize);
    setAccessibleName(QStringLiteral("Busy"));
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(kCycleMs);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_phase = v.toReal();
        update();
    });
}

bool NorvoBusyDot::isSpinning() const
{
    return m_spin.state() == QAbstractAnimation::Running;
}

void NorvoBusyDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_spin.start();
}

void NorvoBusyDot::hideEvent(QHideEvent* event)
{
    m_spin.stop();
    QWidget::hideEvent(event);
}

void NorvoBusyDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ThemeController::current().scheme.primary, kStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF ring = QRectF(rect()).adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
    // The arc breathes between a sliver and three quarters while the whole ring turns twice per cycle.
    const qreal span = 40 + 230 * (0.5 - 0.5 * std::cos(2 * M_PI * m_phase));
    const qreal start = -720 * m_phase;
    painter.drawArc(ring, static_cast<int>(start * 16), static_cast<int>(-span * 16));
}

} // namespace norvo
