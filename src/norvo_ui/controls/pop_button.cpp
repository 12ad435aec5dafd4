#include "norvo_ui/controls/pop_button.h"

#include <cmath>

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/controls/norvo_splash.h"
#include "norvo_ui/controls/pop_surface.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr int kColourMs = 200;
// How dark the shadow is at full elevation; deeper elevation spreads it rather than darkening it.
constexpr qreal kShadowOpacity = 0.30;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}
} // namespace

PopButton::Metrics PopButton::metrics(bool compact)
{
    if (compact)
        return {18, 8, 12, 16, 12, 3};
    return {24, 10, 16, 24, 16, 6};
}

PopButton::PopButton(const QString& label, const QString& icon, bool compact, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(icon)
    , m_compact(compact)
    , m_enabledness(1.0)
    , m_splash(new NorvoSplash(this))
{
    setText(label);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setGraphicsEffect(new QGraphicsDropShadowEffect(this));
    m_colourShift.setDuration(kColourMs);
    connect(&m_colourShift, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_enabledness = v.toReal();
        applyElevation();
        update();
    });
    m_enabledness = isEnabled() ? 1.0 : 0.0;
    applyElevation();
}

void PopButton::setIconName(const QString& icon)
{
    m_iconName = icon;
    updateGeometry();
    update();
}

void PopButton::setCompact(bool compact)
{
    m_compact = compact;
    applyElevation();
    updateGeometry();
    update();
}

qreal PopButton::elevation() const
{
    return metrics(m_compact).elevation * m_enabledness;
}

QFont PopButton::labelFont() const
{
    const Theme theme = ThemeController::current();
    const TextStyle& style = m_compact ? theme.text.labelLarge : theme.text.titleMedium;
    return style.withWeight(QFont::Bold).font();
}

QSize PopButton::sizeHint() const
{
    const Metrics m = metrics(m_compact);
    const Theme theme = ThemeController::current();
    const TextStyle& style = m_compact ? theme.text.labelLarge : theme.text.titleMedium;
    const QFontMetricsF fm(labelFont());
    const bool hasIcon = !m_iconName.isEmpty();
    qreal width = (hasIcon ? m.padStartIcon + m.iconSize + m.iconGap : m.padEnd) + fm.horizontalAdvance(text()) + m.padEnd;
    const int content = std::max(style.lineHeight, hasIcon ? m.iconSize : 0);
    return {static_cast<int>(std::ceil(width)), content + 2 * m.padVertical};
}

QSize PopButton::minimumSizeHint() const
{
    return sizeHint();
}

void PopButton::applyElevation()
{
    auto* shadow = static_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    const qreal depth = elevation();
    // Disabled buttons lie flat: the effect is switched off rather than made invisible.
    shadow->setEnabled(depth > 0.01);
    const QColor base = ThemeController::current().scheme.shadow;
    shadow->setColor(withAlpha(base.isValid() ? base : QColor(Qt::black), kShadowOpacity * m_enabledness));
    shadow->setBlurRadius(2 * depth);
    shadow->setOffset(0, depth / 2);
}

bool PopButton::hitButton(const QPoint& pos) const
{
    const qreal r = height() / 2.0;
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), r, r);
    return pill.contains(pos);
}

void PopButton::paintEvent(QPaintEvent*)
{
    const Theme theme = ThemeController::current();
    const ColorScheme& scheme = theme.scheme;
    const Metrics m = metrics(m_compact);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill(rect());
    PopSurface::paint(painter, pill, scheme, m_enabledness);

    const QColor ink = NorvoTint::lerp(withAlpha(scheme.onSurface, 0.38), scheme.onPrimary, m_enabledness);
    QPainterPath shape;
    shape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    m_splash->paint(painter, shape, withAlpha(scheme.onPrimary, 0.16));

    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const bool hasIcon = !m_iconName.isEmpty();
    const qreal labelWidth = fm.horizontalAdvance(text());
    const qreal contentWidth = (hasIcon ? m.iconSize + m.iconGap : 0) + labelWidth;
    // Centred, so a button stretched by its layout keeps its content together.
    const qreal natural = sizeHint().width();
    qreal x = hasIcon ? m.padStartIcon : m.padEnd;
    if (width() > natural)
        x += (width() - natural) / 2.0;
    else if (width() < natural)
        x = std::max<qreal>(0, (width() - contentWidth) / 2.0);
    if (hasIcon) {
        const QPixmap glyph = IconFont::pixmap(m_iconName, ink, m.iconSize, devicePixelRatioF());
        painter.drawPixmap(QPointF(std::round(x), std::round((height() - m.iconSize) / 2.0)), glyph);
        x += m.iconSize + m.iconGap;
    }
    painter.setFont(font);
    painter.setPen(ink);
    const QRectF labelBox(x, 0, std::min(labelWidth + 1, width() - x), height());
    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                     fm.elidedText(text(), Qt::ElideRight, labelBox.width()));

    if (hasFocus()) {
        painter.setPen(QPen(withAlpha(scheme.onPrimary, 0.7), 2));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = pill.adjusted(2, 2, -2, -2);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

void PopButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        NorvoMotion::run(m_colourShift, m_enabledness, isEnabled() ? 1.0 : 0.0);
    if (event->type() == QEvent::PaletteChange)
        applyElevation(); // the shadow colour follows the theme
    QAbstractButton::changeEvent(event);
}

void PopButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && hitButton(event->position().toPoint()))
        m_splash->press(event->position());
    QAbstractButton::mousePressEvent(event);
}

void PopButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_splash->release();
    QAbstractButton::mouseReleaseEvent(event);
}

void PopButton::enterEvent(QEnterEvent* event)
{
    m_splash->setHovered(true);
    QAbstractButton::enterEvent(event);
}

void PopButton::leaveEvent(QEvent* event)
{
    m_splash->setHovered(false);
    QAbstractButton::leaveEvent(event);
}

} // namespace norvo
