/*
 * Draws and measures one button in three forms, with the click and check behaviour left to
 * QAbstractButton. The size hint and the painting share the same constants, so a change to a gap
 * or a pill size must suit both. Mouse and hover events first drive the splash and then go on to
 * the base class. The splash is painted between the button's fill and its icon and text.
 */
#include "image_editor/ui/editor_button.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "image_editor/ui/editor_look.h"
#include "norvo_ui/controls/norvo_splash.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace image_editor {

namespace {

constexpr int kSymbolSide = 40;
constexpr int kIconSize = 22;
constexpr int kToolMinWidth = 72;
constexpr int kPillWidth = 52;
constexpr int kPillHeight = 30;
constexpr int kChipHeight = 32;
constexpr int kChipPad = 14;
constexpr int kLabelGap = 4;

} // namespace

EditorButton::EditorButton(Form form, const QString& icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_form(form), m_icon(icon), m_splash(new norvo::NorvoSplash(this))
{
    setText(label);
    setAccessibleName(label);
    // The other two forms paint their label, so they need no tooltip for it.
    if (form == Form::symbol)
        setToolTip(label);
    setAttribute(Qt::WA_Hover);
    // Tab reaches the button, but a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The layout gives the button exactly its size hint, so a changed label needs the geometry
    // worked out again.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize EditorButton::sizeHint() const
{
    const norvo::Theme theme = norvo::ThemeController::current();
    switch (m_form) {
    case Form::symbol:
        return {kSymbolSide, kSymbolSide};
    case Form::tool: {
        const norvo::TextStyle style = theme.text.labelMedium;
        const qreal label = QFontMetricsF(style.font()).horizontalAdvance(text());
        // A label 80.3 wide gives 81 + 12 = 93, while a short one keeps the minimum of 72. The
        // painted label is inset by 2 on each side, which leaves 8 pixels for the bold weight of a
        // selected button.
        const int width = std::max(kToolMinWidth, static_cast<int>(std::ceil(label)) + 12);
        // From the top: 6 above the pill, the pill, the gap, the line of text and 4 below. A line
        // height of 16 makes 60.
        return {width, 6 + kPillHeight + kLabelGap + style.lineHeight + 4};
    }
    case Form::chip: {
        const norvo::TextStyle style = theme.text.labelLarge;
        const qreal label = QFontMetricsF(style.font()).horizontalAdvance(text());
        // The icon's 18 pixels and the gap of 6 after it count just when there is an icon; the
        // painting moves the text by the same amount.
        const int icon = m_icon.isEmpty() ? 0 : 18 + 6;
        return {static_cast<int>(std::ceil(label)) + icon + 2 * kChipPad, kChipHeight};
    }
    }
    return {};
}

void EditorButton::paintEvent(QPaintEvent*)
{
    const norvo::Theme theme = norvo::ThemeController::current();
    const bool selected = isCheckable() && isChecked();
    QColor ink = selected ? look::selectedInk(theme) : look::ink(theme);
    // Being disabled wins over being selected for the ink, though the selected fill is still
    // drawn.
    if (!isEnabled()) {
        ink = theme.scheme.onSurface;
        ink.setAlphaF(0.38f);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor splash = theme.scheme.onSurface;
    splash.setAlphaF(0.10f);
    const qreal dpr = devicePixelRatioF();

    if (m_form == Form::symbol) {
        QPainterPath shape;
        shape.addEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        if (selected)
            painter.fillPath(shape, look::selectedFill(theme));
        m_splash->paint(painter, shape, splash);
        const QPixmap glyph = norvo::IconFont::pixmap(m_icon, ink, kIconSize, dpr);
        // Rounding puts the glyph on a whole logical pixel, which keeps its edges from blurring:
        // (40 - 22) / 2 is 9 here, but an odd width would give a half.
        painter.drawPixmap(QPointF(std::round((width() - kIconSize) / 2.0),
                                   std::round((height() - kIconSize) / 2.0)),
                           glyph);
    } else if (m_form == Form::tool) {
        const norvo::TextStyle style = theme.text.labelMedium;
        // The pill keeps its width and is centred, so a long label widens the button and not the
        // pill.
        const QRectF pill((width() - kPillWidth) / 2.0, 6, kPillWidth, kPillHeight);
        QPainterPath shape;
        shape.addRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
        if (selected)
            painter.fillPath(shape, look::selectedFill(theme));
        m_splash->paint(painter, shape, splash);
        const QPixmap glyph = norvo::IconFont::pixmap(m_icon, ink, kIconSize, dpr);
        painter.drawPixmap(QPointF(std::round(pill.center().x() - kIconSize / 2.0),
                                   std::round(pill.center().y() - kIconSize / 2.0)),
                           glyph);
        // The font is kept in a variable because the eliding below must measure with the same
        // weight that is drawn.
        QFont font = style.withWeight(selected ? QFont::Bold : QFont::Medium).font();
        painter.setFont(font);
        painter.setPen(selected || !isEnabled() ? ink : theme.scheme.onSurface);
        const QRectF label(2, pill.bottom() + kLabelGap, width() - 4, style.lineHeight);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(text(), Qt::ElideRight, label.width()));
    } else {
        // Half a pixel of inset puts the middle of the one-pixel outline on pixel centres, so it
        // stays inside the widget and is not cut off.
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        if (selected) {
            painter.fillPath(shape, look::selectedFill(theme));
        } else {
            painter.setPen(QPen(theme.scheme.outlineVariant, 1));
            painter.drawPath(shape);
        }
        m_splash->paint(painter, shape, splash);
        qreal x = kChipPad;
        if (!m_icon.isEmpty()) {
            const QPixmap glyph = norvo::IconFont::pixmap(m_icon, ink, 18, dpr);
            painter.drawPixmap(QPointF(x, std::round((height() - 18) / 2.0)), glyph);
            x += 18 + 6;
        }
        const norvo::TextStyle style = theme.text.labelLarge;
        painter.setFont(style.withWeight(QFont::DemiBold).font());
        painter.setPen(selected || !isEnabled() ? ink : theme.scheme.onSurface);
        painter.drawText(QRectF(x, 0, width() - x - kChipPad + 2, height()), Qt::AlignVCenter,
                         text());
    }
    // Drawn last so that it lies over the fill and the splash, with the same corner radius in all
    // three forms.
    if (hasFocus()) {
        QColor ring = theme.scheme.primary;
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
}

void EditorButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_splash->press(event->position());
    QAbstractButton::mousePressEvent(event);
}

void EditorButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Let go for whichever button was released, and before the base class, which may emit clicked
    // and run a slot that changes the screen.
    m_splash->release();
    QAbstractButton::mouseReleaseEvent(event);
}

void EditorButton::enterEvent(QEnterEvent* event)
{
    m_splash->setHovered(true);
    QAbstractButton::enterEvent(event);
}

void EditorButton::leaveEvent(QEvent* event)
{
    m_splash->setHovered(false);
    QAbstractButton::leaveEvent(event);
}

} // namespace image_editor
