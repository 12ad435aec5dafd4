/*
 * Draws a raised pill inside a larger widget whose spare margin holds the shadow. Paddings, symbol
 * size and elevation come from metrics(), and sizeHint(), pillRect(), hit testing and painting are
 * built on them, so they agree on where the pill is. When the enabled state changes, an animation
 * moves m_enabledness between 0 and 1, and that one value blends surface, ink and shadow together.
 */
#include "norvo_ui/controls/pop_button.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/controls/norvo_shadow.h"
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
    // The values are positional and must keep the order of the fields in Metrics.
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
    m_colourShift.setDuration(kColourMs);
    connect(&m_colourShift, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_enabledness = v.toReal();
        update();
    });
    // Read from the widget because a disabled parent makes the new button start disabled. Set
    // directly, so the first paint shows the final look without a fade.
    m_enabledness = isEnabled() ? 1.0 : 0.0;
}

void PopButton::setIconName(const QString& icon)
{
    m_iconName = icon;
    // The symbol takes part in the width, so the layout has to ask for the size hint again;
    // update() alone would repaint at the old size.
    updateGeometry();
    update();
}

void PopButton::setCompact(bool compact)
{
    m_compact = compact;
    updateGeometry();
    update();
}

qreal PopButton::elevation() const
{
    // Sinks with the fade: an elevation of 6 is 3 halfway and 0 when disabled.
    return metrics(m_compact).elevation * m_enabledness;
}

QFont PopButton::labelFont() const
{
    const Theme theme = ThemeController::current();
    // The reference points into the local theme, which therefore has to outlive its use.
    const TextStyle& style = m_compact ? theme.text.labelLarge : theme.text.titleMedium;
    return style.withWeight(QFont::Bold).font();
}

QMargins PopButton::shadowRoom(bool compact)
{
    // The shadow falls half the elevation down and spreads about as far as the elevation.
    const int e = metrics(compact).elevation;
    // Whole-number halving rounds down: elevation 6 gives 3 above and 9 below, elevation 3 gives 1
    // and 4. The margin uses the full elevation, not the animated one, so the pill does not move
    // during a fade.
    return {e, e / 2, e, e + e / 2};
}

QRectF PopButton::pillRect() const
{
    // Undoes the growth in sizeHint(), so at the hinted size this is exactly pillSize().
    return QRectF(rect()).marginsRemoved(shadowRoom(m_compact).toMarginsF());
}

QSize PopButton::sizeHint() const
{
    return pillSize().grownBy(shadowRoom(m_compact));
}

QSize PopButton::pillSize() const
{
    const Metrics m = metrics(m_compact);
    const Theme theme = ThemeController::current();
    const TextStyle& style = m_compact ? theme.text.labelLarge : theme.text.titleMedium;
    const QFontMetricsF fm(labelFont());
    const bool hasIcon = !m_iconName.isEmpty();
    // Without a symbol both sides get the end padding; with one, the left side has its own padding
    // plus the symbol and gap.
    qreal width = (hasIcon ? m.padStartIcon + m.iconSize + m.iconGap : m.padEnd) + fm.horizontalAdvance(text()) + m.padEnd;
    const int content = std::max(style.lineHeight, hasIcon ? m.iconSize : 0);
    return {static_cast<int>(std::ceil(width)), content + 2 * m.padVertical};
}

QSize PopButton::minimumSizeHint() const
{
    return sizeHint();
}

// Qt asks this to decide whether a press counts. Testing the rounded shape keeps the shadow margin
// and the corners from being clickable.
bool PopButton::hitButton(const QPoint& pos) const
{
    const QRectF box = pillRect();
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    return pill.contains(QPointF(pos));
}

void PopButton::paintEvent(QPaintEvent*)
{
    const Theme theme = ThemeController::current();
    const ColorScheme& scheme = theme.scheme;
    const Metrics m = metrics(m_compact);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect();
    const qreal depth = elevation();
    // Skips the shadow work once the button is practically flat.
    if (depth > 0.01) {
        const QColor base = scheme.shadow.isValid() ? scheme.shadow : QColor(Qt::black);
        // Depth sets both blur and offset: halfway through a fade from elevation 6 the blur is 3,
        // the shift 1.5 and the opacity 0.15.
        NorvoShadow::paint(painter, pill, pill.height() / 2, withAlpha(base, kShadowOpacity * m_enabledness), depth,
                           QPointF(0, depth / 2));
    }
    // Must follow the shadow, which is also painted under the pill and would otherwise cover it.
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
    const qreal natural = pillSize().width();
    // Starts from the normal padding, then corrects for the real width. With a natural width of
    // 120, a pill of 160 shifts the content right by 20. A pill of 100 with content of 90 drops
    // the paddings and starts 5 from the left; content wider than the pill starts at its edge.
    qreal x = pill.left() + (hasIcon ? m.padStartIcon : m.padEnd);
    if (pill.width() > natural)
        x += (pill.width() - natural) / 2.0;
    else if (pill.width() < natural)
        x = pill.left() + std::max<qreal>(0, (pill.width() - contentWidth) / 2.0);
    if (hasIcon) {
        const QPixmap glyph = IconFont::pixmap(m_iconName, ink, m.iconSize, devicePixelRatioF());
        painter.drawPixmap(QPointF(std::round(x), std::round(pill.center().y() - m.iconSize / 2.0)), glyph);
        x += m.iconSize + m.iconGap;
    }
    painter.setFont(font);
    painter.setPen(ink);
    // The spare pixel keeps rounding from shortening a label that fits, and the second limit ends
    // the text at the pill's right edge.
    const QRectF labelBox(x, pill.top(), std::min(labelWidth + 1, pill.right() - x), pill.height());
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
    // This event also arrives when a parent is enabled or disabled, which a setter on the button
    // would miss. The run starts from the current value, so a quick change back does not jump.
    if (event->type() == QEvent::EnabledChange)
        NorvoMotion::run(m_colourShift, m_enabledness, isEnabled() ? 1.0 : 0.0);
    QAbstractButton::changeEvent(event);
}

void PopButton::mousePressEvent(QMouseEvent* event)
{
    // The same test the base class uses for a press, so a press on the shadow margin shows no
    // splash.
    if (event->button() == Qt::LeftButton && hitButton(event->position().toPoint()))
        m_splash->press(event->position());
    QAbstractButton::mousePressEvent(event);
}

void PopButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Ahead of the base call, since a click handler run from there may delete the button.
    m_splash->release();
    QAbstractButton::mouseReleaseEvent(event);
}

void PopButton::enterEvent(QEnterEvent* event)
{
    // Entering the shadow margin counts too, but the layer is clipped to the pill when painted.
    m_splash->setHovered(true);
    QAbstractButton::enterEvent(event);
}

void PopButton::leaveEvent(QEvent* event)
{
    m_splash->setHovered(false);
    QAbstractButton::leaveEvent(event);
}

} // namespace norvo
