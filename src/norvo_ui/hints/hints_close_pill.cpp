/*
 * Sizes and paints a rounded pill with an icon followed by its text. sizeHint and paintEvent share
 * the same font and spacing constants, so a change to the arrangement in one has to be made in the
 * other. Colours are fetched anew at each paint.
 */
#include "norvo_ui/hints/hints_close_pill.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "norvo_ui/hints/hints_look.h"
#include "norvo_ui/theme/icon_font.h"

namespace norvo {

namespace {
constexpr int kPadX = 16;
constexpr int kPadY = 8;
constexpr int kIcon = 18;
constexpr int kSpacing = 8;

QFont pillFont()
{
    return HintsLook::listFont(HintsLook::kBaseListPx);
}
} // namespace

HintsClosePill::HintsClosePill(QWidget* parent) : QAbstractButton(parent)
{
    setText(QString::fromLatin1(kText));
    setAccessibleName(QString::fromLatin1(kText));
    // Clicking or tabbing does not move the keyboard focus to the pill.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize HintsClosePill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    const qreal textWidth = std::ceil(metrics.horizontalAdvance(text()));
    // The taller of icon and text sets the height, so a small font cannot squeeze the icon.
    const qreal height = std::max<qreal>(kIcon, std::ceil(metrics.height()));
    return QSize(static_cast<int>(2 * kPadX + kIcon + kSpacing + textWidth),
                 static_cast<int>(2 * kPadY + height));
}

void HintsClosePill::paintEvent(QPaintEvent* /*event*/)
{
    const HintsLook look = HintsLook::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.bubble);
    // Half the height as radius makes both ends full half circles.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(rect(), radius, radius);

    const QRect icon(kPadX, (height() - kIcon) / 2, kIcon, kIcon);
    painter.drawPixmap(icon, IconFont::pixmap(QStringLiteral("touch_app"), look.bubbleText, kIcon,
                                              devicePixelRatioF()));
    painter.setFont(pillFont());
    painter.setPen(look.bubbleText);
    // QRect::right() is the last pixel inside, hence the + 1: the text starts at 16 + 18 + 8 = 42,
    // as sizeHint reckons.
    painter.drawText(QRect(icon.right() + 1 + kSpacing, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace norvo
