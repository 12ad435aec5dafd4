/*
 * Draws a pill-shaped button with a gradient icon and a bold label, sized to fit its text. The
 * size hint and the paint event share the same paddings and label font, so a change to one must be
 * matched in the other. Mouse presses start a splash that the paint event draws between the fill
 * and the outline, and QAbstractButton still handles the clicking.
 */
#include "norvo_ui/controls/norvo_filter_chip.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "norvo_ui/controls/neon_icon.h"
#include "norvo_ui/controls/norvo_splash.h"
#include "norvo_ui/theme/norvo_colors.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr int kPadSide = 12;
constexpr int kPadVertical = 8;
constexpr int kGap = 4;

// Read from the current theme on each call, so measuring and painting agree after a theme change
// once the layout has asked for the size again.
QFont labelFont()
{
    return ThemeController::current().text.bodySmall.withWeight(QFont::Bold).font();
}
} // namespace

NorvoFilterChip::NorvoFilterChip(const QString& icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_splash(new NorvoSplash(this))
{
    setText(label);
    setToolTip(QStringLiteral("Sort by"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NorvoFilterChip::setLabel(const QString& label)
{
    setText(label);
    // The width follows the label, so the layout must ask again. setIconName() only repaints, as
    // the icon's square has a fixed size.
    updateGeometry();
    update();
}

void NorvoFilterChip::setIconName(const QString& icon)
{
    m_icon = icon;
    update();
}

QSize NorvoFilterChip::sizeHint() const
{
    const Theme theme = ThemeController::current();
    const qreal width = 2 * kPadSide + kIconSize + kGap + QFontMetricsF(labelFont()).horizontalAdvance(text());
    const int content = std::max(kIconSize, theme.text.bodySmall.lineHeight);
    // Rounded up so the label is not short of a fraction: a text 50.3 wide gives 24 + 4 + 50.3
    // plus the icon, or 79 plus the icon.
    return {static_cast<int>(std::ceil(width)), content + 2 * kPadVertical};
}

QSize NorvoFilterChip::minimumSizeHint() const
{
    return sizeHint();
}

void NorvoFilterChip::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ThemeController::current().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the outline of width 1, centred on this edge, is not cut
    // off by the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = pill.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(pill, r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NorvoColors::softOver(pill, 0.14));
    painter.drawPath(shape);
    QColor splash = scheme.onSurface;
    splash.setAlphaF(0.10f);
    m_splash->paint(painter, shape, splash);
    QColor outline = NorvoColors::accent();
    outline.setAlphaF(0.55f);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const QRectF icon(kPadSide, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    NeonIcon::paint(painter, icon, m_icon);
    painter.setFont(labelFont());
    painter.setPen(scheme.onSurface);
    // The extra 1 gives the text slack: at the hinted width the box is at least one pixel wider
    // than the measured label.
    painter.drawText(QRectF(icon.right() + kGap, 0, width() - icon.right() - kGap - kPadSide + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        QColor ring = scheme.primary;
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.5));
        // Lies inside the outline, with the radius reduced by the same 1.5 to keep the curves
        // parallel.
        painter.drawRoundedRect(pill.adjusted(1.5, 1.5, -1.5, -1.5), r - 1.5, r - 1.5);
    }
}

void NorvoFilterChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_splash->press(event->position());
    QAbstractButton::mousePressEvent(event);
}

void NorvoFilterChip::mouseReleaseEvent(QMouseEvent* event)
{
    // Comes before the base call, which may emit clicked() and run slots that do anything, even
    // delete the chip.
    m_splash->release();
    QAbstractButton::mouseReleaseEvent(event);
}

} // namespace norvo
