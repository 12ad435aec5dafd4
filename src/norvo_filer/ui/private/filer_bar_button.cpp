/*
 * Draws an icon and a label as one centred block over an optional state layer, using the theme
 * read at paint time. sizeHint() and paintEvent() build the block's height from the same parts, so
 * they have to change together.
 */
#include "norvo_filer/ui/private/filer_bar_button.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>

#include "norvo_filer/ui/private/cached_icon.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

constexpr int kIconSize = 24;
// Between the icon and the label.
constexpr int kIconGap = 2;

} // namespace

FilerBarButton::FilerBarButton(QString icon, const QString& label, bool danger, QWidget* parent)
    : QAbstractButton(parent), m_icon(std::move(icon)), m_danger(danger)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Adds 24 to the text's width but never goes below 64: a text of 30 gives 64, one of 60 gives 84.
QSize FilerBarButton::sizeHint() const
{
    const QFontMetrics metrics(ThemeController::current().text.bodySmall.font());
    return QSize(std::max(64, metrics.horizontalAdvance(text()) + 24),
                 kIconSize + kIconGap + metrics.height());
}

void FilerBarButton::paintEvent(QPaintEvent*)
{
    const Theme theme = ThemeController::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (isDown() || underMouse() || hasFocus())) {
        QColor layer = theme.scheme.onSurface;
        layer.setAlphaF(isDown() ? 0.12f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer);
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 8, -4, -8), 16, 16);
    }
    // Being disabled outweighs danger: the ink is then the faded normal colour.
    QColor ink = m_danger ? theme.scheme.error : theme.scheme.onSurface;
    if (!isEnabled()) {
        ink = theme.scheme.onSurface;
        ink.setAlphaF(0.38f);
    }
    const QFont font = theme.text.bodySmall.font();
    const QFontMetrics metrics(font);
    const int block = kIconSize + kIconGap + metrics.height();
    // With a height of 64 and a text line of 16 the block is 24 + 2 + 16 = 42, so it starts at 11.
    const int top = (height() - block) / 2;
    painter.drawPixmap((width() - kIconSize) / 2, top,
                       cachedIcon(m_icon, ink, kIconSize, devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(ink);
    // The bar may give less than the hinted width, so a long label is shortened with an ellipsis.
    painter.drawText(QRect(0, top + kIconSize + kIconGap, width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(text(), Qt::ElideRight, width()));
}

bool FilerBarButton::event(QEvent* event)
{
    // The base class handles the event first and its answer is returned; the repaint is an
    // addition.
    const bool handled = QAbstractButton::event(event);
    // The hover layer follows the pointer in and out.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        update();
    return handled;
}

} // namespace norvo
