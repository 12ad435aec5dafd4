/*
 * Turns a left-button drag on a narrow strip into horizontal deltas; resizing the panes is left to
 * whoever receives them. A press arms the drag, the first move with a nonzero delta starts it, and
 * the release ends it, so dragEnded() is emitted only after a real drag. setHeld() runs alongside
 * and fades m_tint, from which paintEvent() mixes the idle and held colours.
 */
#include "norvo_ui/controls/norvo_pane_divider.h"

#include <QMouseEvent>
#include <QPainter>

#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

NorvoPaneDivider::NorvoPaneDivider(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCursor(Qt::SplitHCursor);
    setAccessibleName(QStringLiteral("Drag to resize the panes"));
    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_tint = v.toReal();
        update();
    });
}

QSize NorvoPaneDivider::sizeHint() const
{
    // The grip with an inset above and below: 120 + 2 * 8 = 136.
    return {kWidth, kGripHeight + 2 * kDotInset};
}

QSize NorvoPaneDivider::minimumSizeHint() const
{
    // A layout may make the strip shorter than the grip: at height 100 gripRect() starts at -10
    // and both ends are cut off.
    return {kWidth, 0};
}

QRectF NorvoPaneDivider::gripRect() const
{
    return QRectF((width() - kGripWidth) / 2.0, (height() - kGripHeight) / 2.0, kGripWidth, kGripHeight);
}

void NorvoPaneDivider::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    // Fades from the tint on show, so a quick release at 0.4 goes back from 0.4.
    NorvoMotion::run(m_fade, m_tint, held ? 1.0 : 0.0);
    Q_EMIT heldChanged(held);
}

void NorvoPaneDivider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_lastX = event->globalPosition().x();
    setHeld(true);
    event->accept();
}

void NorvoPaneDivider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    // Global positions: the divider itself moves as the panes resize under the pointer.
    const qreal x = event->globalPosition().x();
    const qreal dx = x - m_lastX;
    // Stored on each move, so a delta covers only the latest step: positions 100, 104, 103 report
    // 4 and then -1.
    m_lastX = x;
    if (dx == 0)
        return;
    if (!m_dragging) {
        m_dragging = true;
        // Changes nothing when the press has already set the hold.
        setHeld(true);
    }
    Q_EMIT dragged(dx);
}

void NorvoPaneDivider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // The drag flags are cleared before any signal goes out, so a slot that leads back here finds
    // the drag over.
    m_pressed = false;
    const bool wasDragging = m_dragging;
    m_dragging = false;
    setHeld(false);
    if (wasDragging)
        Q_EMIT dragEnded();
}

void NorvoPaneDivider::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ThemeController::current().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(width() / 2.0 - 0.5, 0, 1, height()), scheme.outlineVariant);

    const QColor fill = NorvoTint::lerp(scheme.surfaceContainerHighest, scheme.primary, m_tint);
    const QColor outline = NorvoTint::lerp(scheme.outlineVariant, scheme.primary, m_tint);
    const QColor dots = NorvoTint::lerp(scheme.onSurfaceVariant, scheme.onPrimary, m_tint);
    const QRectF grip = gripRect();
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // Half a unit in, so the outline stays inside the grip; a radius of half the width makes the
    // ends round.
    const QRectF box = grip.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.width() / 2, box.width() / 2);

    const QPixmap dot = IconFont::pixmap(QStringLiteral("drag_indicator"), dots, kDotSize, devicePixelRatioF());
    const qreal left = grip.center().x() - kDotSize / 2.0;
    // In a grip from 0 to 120 the three symbols start at 8, 53 and 98.
    for (const qreal top : {grip.top() + kDotInset, grip.center().y() - kDotSize / 2.0,
                            grip.bottom() - kDotInset - kDotSize})
        painter.drawPixmap(QPointF(std::round(left), std::round(top)), dot);
}

} // namespace norvo
