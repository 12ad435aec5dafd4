#include "norvo_ui/controls/norvo_badge.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include "norvo_ui/controls/neon_icon.h"
#include "norvo_ui/theme/norvo_colors.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr qreal kRingOpacity = 0.85;
constexpr qreal kRingWidth = 1.4;
constexpr qreal kGlowOpacity = 0.22;
constexpr qreal kGlowBlur = 10;
} // namespace

NorvoBadge::NorvoBadge(const QString& icon, int size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size, size);
    // The glow lies outside the circle; an effect may paint past the widget's edge
    // where the circle's own paint event may not.
    auto* glow = new QGraphicsDropShadowEffect(this);
    QColor orchid = NorvoColors::accent();
    orchid.setAlphaF(kGlowOpacity);
    glow->setColor(orchid);
    glow->setBlurRadius(kGlowBlur);
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
}

void NorvoBadge::setIcon(const QString& icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void NorvoBadge::setAlertDot(bool alert)
{
    if (alert == m_alert)
        return;
    m_alert = alert;
    update();
}

QSize NorvoBadge::sizeHint() const
{
    return {m_size, m_size};
}

void NorvoBadge::paintEvent(QPaintEvent*)
{
    const Theme theme = ThemeController::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF circle(0, 0, m_size, m_size);
    painter.setBrush(NorvoColors::softOver(circle, kRingOpacity));
    painter.drawEllipse(circle);
    painter.setBrush(theme.scheme.surfaceContainerLowest);
    painter.drawEllipse(circle.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth));

    const int glyph = (m_size + 1) / 2;
    NeonIcon::paint(painter, QRectF((m_size - glyph) / 2.0, (m_size - glyph) / 2.0, glyph, glyph), m_icon);

    if (m_alert) {
        // At the top-right of the ring, cut out of it by a surface-coloured edge so it reads as a separate mark.
        const QRectF dot(m_size - kAlertDotSize, 0, kAlertDotSize, kAlertDotSize);
        painter.setBrush(theme.scheme.surfaceContainerLowest);
        painter.drawEllipse(dot.adjusted(-1.5, -1.5, 1.5, 1.5) & QRectF(circle));
        painter.setBrush(theme.scheme.error);
        painter.drawEllipse(dot);
    }
}

} // namespace norvo
