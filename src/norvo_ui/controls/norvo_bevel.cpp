/*
 * Draws a card in three layers and holds one child widget inside it. The layout margins and
 * cardRect() both start from shadowRoom(), so the child stays on the card while the shadow falls
 * in the space around it. The static paint() keeps no state and takes the theme from its caller.
 */
#include "norvo_ui/controls/norvo_bevel.h"

#include <QPainter>
#include <QVBoxLayout>

#include "norvo_ui/controls/norvo_shadow.h"
#include "norvo_ui/theme/norvo_colors.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr qreal kRimOpacity = 0.24;
// Tied to shadowRoom(): 10 - 4 = 6 above the card and 10 + 4 = 14 below it. Change them together.
constexpr qreal kShadowBlur = 10;
constexpr qreal kShadowDrop = 4;
constexpr int kRim = 1;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}
} // namespace

NorvoBevel::NorvoBevel(QWidget* child, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_radius(radius)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The child also clears the rim, so the margins are 11, 7, 11 and 15.
    const QMargins room = shadowRoom() + QMargins(kRim, kRim, kRim, kRim);
    m_layout->setContentsMargins(room);
    m_layout->setSpacing(0);
    setChild(child);
}

void NorvoBevel::setChild(QWidget* child)
{
    // Without this return, setting the current child again would delete it and then add the dead
    // pointer to the layout.
    if (child == m_child)
        return;
    delete m_child;
    m_child = child;
    if (child)
        m_layout->addWidget(child);
}

QRectF NorvoBevel::cardRect() const
{
    return QRectF(rect()).marginsRemoved(shadowRoom().toMarginsF());
}

void NorvoBevel::paint(QPainter& painter, const QRectF& card, qreal radius, const Theme& theme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool dark = theme.isDark();
    NorvoShadow::paint(painter, card, radius, withAlpha(Qt::black, dark ? 0.50 : 0.12), kShadowBlur,
                       QPointF(0, kShadowDrop));

    // Fills the whole card; the sheen drawn next covers all but the outer 1, which is left as the
    // rim.
    painter.setBrush(NorvoColors::softOver(card, kRimOpacity));
    painter.drawRoundedRect(card, radius, radius);

    const QColor base = theme.scheme.surfaceContainerLow;
    const QRectF inner = card.adjusted(kRim, kRim, -kRim, -kRim);
    QLinearGradient sheen(inner.topLeft(), inner.bottomLeft());
    sheen.setColorAt(0.0, NorvoTint::alphaBlend(withAlpha(Qt::white, dark ? 0.06 : 0.75), base));
    sheen.setColorAt(0.35, base);
    sheen.setColorAt(1.0, NorvoTint::alphaBlend(withAlpha(Qt::black, dark ? 0.12 : 0.03), base));
    painter.setBrush(sheen);
    // The radius shrinks with the inset, 16 to 15 by default, so both corners share a centre and
    // the rim keeps its width.
    painter.drawRoundedRect(inner, radius - kRim, radius - kRim);
    painter.restore();
}

void NorvoBevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, cardRect(), m_radius, ThemeController::current());
}

} // namespace norvo
