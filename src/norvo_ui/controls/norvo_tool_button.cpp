/*
 * Draws a flat button with a symbol above its label and feeds a splash helper from mouse and hover
 * events. sizeHint() and paintEvent() add up the same symbol size, gap and line height, so a
 * change to one needs the same change in the other. Clicks themselves are left to the base class,
 * which gets the events after the splash.
 */
#include "norvo_ui/controls/norvo_tool_button.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "norvo_ui/controls/norvo_splash.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr int kPad = 4;
constexpr int kLabelGap = 2;
constexpr qreal kSplashRadius = 12;
} // namespace

NorvoToolButton::NorvoToolButton(const QString& icon, const QString& label, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_splash(new NorvoSplash(this))
{
    setText(label);
    if (!tooltip.isEmpty())
        setToolTip(tooltip);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NorvoToolButton::sizeHint() const
{
    const TextStyle style = ThemeController::current().text.labelSmall;
    const qreal label = QFontMetricsF(style.font()).horizontalAdvance(text());
    // A label 40.2 wide needs 41 + 8 = 49 and is raised to 56; one 60.5 wide gives 69.
    const int width = std::max(kMinWidth, static_cast<int>(std::ceil(label)) + 2 * kPad);
    return {width, 2 * kPad + kIconSize + kLabelGap + style.lineHeight};
}

QSize NorvoToolButton::minimumSizeHint() const
{
    return sizeHint();
}

void NorvoToolButton::paintEvent(QPaintEvent*)
{
    const Theme theme = ThemeController::current();
    const ColorScheme& scheme = theme.scheme;
    QColor ink = scheme.onSurfaceVariant;
    if (!isEnabled()) {
        ink = scheme.onSurface;
        ink.setAlphaF(0.38f);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kSplashRadius, kSplashRadius);
    QColor splash = scheme.onSurface;
    splash.setAlphaF(0.10f);
    // Painted first so it stays beneath the symbol and label. The helper skips the hover layer
    // while the button is disabled.
    m_splash->paint(painter, shape, splash);

    const TextStyle style = theme.text.labelSmall;
    const int contentHeight = kIconSize + kLabelGap + style.lineHeight;
    // Rounded so the symbol does not start on a half pixel and blur: height 55 with content 42
    // gives 6.5, so 7.
    const qreal top = std::round((height() - contentHeight) / 2.0);
    const QPixmap glyph = IconFont::pixmap(m_icon, ink, kIconSize, devicePixelRatioF());
    painter.drawPixmap(QPointF(std::round((width() - kIconSize) / 2.0), top), glyph);
    const QFont font = style.font();
    painter.setFont(font);
    painter.setPen(ink);
    const QRectF label(kPad, top + kIconSize + kLabelGap, width() - 2 * kPad, style.lineHeight);
    // If a layout squeezes the button below its hint, the label ends in an ellipsis instead of
    // running past the padding.
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, label.width()));
    if (hasFocus()) {
        QColor ring = scheme.primary;
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the same 1 as the inset, so the ring runs parallel to the splash
        // shape. Half the pen is 0.75, which leaves it 0.25 inside the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kSplashRadius - 1, kSplashRadius - 1);
    }
}

void NorvoToolButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_splash->press(event->position());
    QAbstractButton::mousePressEvent(event);
}

void NorvoToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Done before the base call, whose click handlers may delete the button.
    m_splash->release();
    QAbstractButton::mouseReleaseEvent(event);
}

void NorvoToolButton::enterEvent(QEnterEvent* event)
{
    // The splash repaints the button itself, so no update() is needed here.
    m_splash->setHovered(true);
    QAbstractButton::enterEvent(event);
}

void NorvoToolButton::leaveEvent(QEvent* event)
{
    m_splash->setHovered(false);
    QAbstractButton::leaveEvent(event);
}

} // namespace norvo
