/*
 * Small widgets that paint or place themselves: a colour swatch, a row that wraps its children, an
 * on/off switch and a rounded fill. The painted buttons take their theme colours afresh at each
 * paint and their state from isChecked. WrapRow uses one routine both to measure and to place, so
 * the height it reports matches the layout it makes.
 */
#include "norvo_media/ui/private/text_entry_parts.h"

#include <algorithm>

#include <QPainter>
#include <QResizeEvent>

#include "norvo_ui/theme/theme_controller.h"

namespace norvo::text_entry {

Swatch::Swatch(QColor colour, const QString& name, QWidget* parent)
    : QAbstractButton(parent), m_colour(std::move(colour))
{
    setObjectName(QStringLiteral("textEntrySwatch"));
    setCheckable(true);
    // The swatch paints only a colour, so its name reaches the user through the tooltip and
    // assistive tools.
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kDiameter, kDiameter);
}

void Swatch::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = ThemeController::current().scheme;
    const qreal border = isChecked() ? 3 : 1;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(isChecked() ? s.primary : s.outline, border));
    painter.setBrush(m_colour);
    // The pen is centred on the outline, so the circle shrinks by half the border: 1.5 when
    // checked keeps the 3 wide ring inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2));
}

WrapRow::WrapRow(int spacing, QWidget* parent) : QWidget(parent), m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::add(QWidget* child)
{
    child->setParent(this);
    m_children.append(child);
    // Tells the parent layout that the size hints changed; the child itself is placed at the next
    // resize event.
    updateGeometry();
}

// Walks the children from left to right and returns the height used, moving them only when apply
// is set. At width 100 and spacing 8, three children 40 wide start at 0, 48 and, since 96 + 40 is
// over 100, at 0 on a second row. No children give 0.
int WrapRow::arrange(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QWidget* child : m_children) {
        const QSize size = child->sizeHint();
        // The x > 0 test keeps a child wider than the row at its start instead of leaving an empty
        // row above it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        if (apply)
            child->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight;
}

int WrapRow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize WrapRow::sizeHint() const
{
    int width = 0;
    // The width of all children on a single row: three of 40 with spacing 8 make 136, at which
    // arrange does not wrap.
    for (QWidget* child : m_children)
        width += child->sizeHint().width() + (width > 0 ? m_spacing : 0);
    return {width, arrange(width, false)};
}

QSize WrapRow::minimumSizeHint() const
{
    // One row high: the height at a given width comes from heightForWidth.
    // The height at the narrowest width (one child a row) would hold the
    // whole sheet taller than it ever is, and make it scroll for nothing.
    QSize least;
    for (QWidget* child : m_children)
        least = least.expandedTo(child->sizeHint());
    return least;
}

void WrapRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width(), true);
}

Switch::Switch(const QString& name, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("textEntryBoxed"));
    setCheckable(true);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void Switch::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = ThemeController::current().scheme;
    const bool on = isChecked();
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(on ? s.primary : s.outline, 2));
    painter.setBrush(on ? s.primary : s.surfaceContainerHighest);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The thumb is larger when on: the "on" end is the one to notice.
    const qreal radius = on ? 12 : 8;
    // The thumb sits half a track height from the end, the centre of the rounded cap. In a 52 by
    // 32 widget the track runs from 1 to 51 and is 30 high, so the centre is at 36 when on and 16
    // when off.
    const qreal centre = on ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? s.onPrimary : s.outline);
    painter.drawEllipse(QPointF(centre, track.center().y()), radius, radius);
    if (hasFocus()) {
        painter.setPen(QPen(s.secondary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
}

Fill::Fill(QColor colour, int radius, QWidget* parent)
    : QWidget(parent), m_colour(std::move(colour)), m_radius(radius)
{
}

void Fill::setColour(const QColor& colour)
{
    // An unchanged colour asks for no repaint.
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void Fill::paintEvent(QPaintEvent*)
{
    // A fully transparent colour would draw nothing, so the painter is not even opened.
    if (m_colour.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

} // namespace norvo::text_entry
