/*
 * Paints a slider whose fill grows from the zero position instead of from the left end. Each paint
 * takes the handle's centre from the style and computes the zero point from the range, then layers
 * track, fill, tick, halo, handle and focus ring, so later shapes cover earlier ones. No value is
 * stored here; everything is read from the base slider and current theme.
 */
#include "image_editor/ui/tune_slider.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include "image_editor/ui/editor_look.h"
#include "norvo_ui/theme/theme_controller.h"

namespace image_editor {

namespace {
constexpr qreal kTrack = 4;
constexpr qreal kHandle = 9; // radius
} // namespace

TuneSlider::TuneSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // Hover tracking makes the widget repaint on enter and leave, which the halo depends on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

QSize TuneSlider::sizeHint() const
{
    return {200, 28};
}

QRect TuneSlider::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void TuneSlider::paintEvent(QPaintEvent*)
{
    const norvo::Theme theme = norvo::ThemeController::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The handle's centre follows the style's own handle, so presses land where it is drawn.
    const QRect handle = handleRect();
    const qreal x = handle.center().x() + 0.5;
    const qreal y = height() / 2.0;
    const qreal left = kHandle;
    const qreal right = width() - kHandle;
    // With a range of -100 to 100 and a width of 200, this is 9 + 182 * 100 / 200 = 100. The max
    // avoids dividing by zero when the range is empty.
    const qreal zero =
        left + (right - left) * (0.0 - minimum()) / std::max(1, maximum() - minimum());

    QColor track = theme.scheme.onSurface;
    track.setAlphaF(0.16f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(left, y - kTrack / 2, right - left, kTrack), kTrack / 2,
                            kTrack / 2);

    const QColor accent = isEnabled() ? theme.scheme.primary : track;
    painter.setBrush(accent);
    // The min and abs keep the width positive when the handle is left of zero.
    painter.drawRoundedRect(QRectF(std::min(zero, x), y - kTrack / 2, std::abs(x - zero), kTrack),
                            kTrack / 2, kTrack / 2);
    // A tick at zero: the place reset returns to.
    painter.setBrush(theme.scheme.onSurfaceVariant);
    painter.drawEllipse(QPointF(zero, y), 2, 2);

    if (underMouse() || isSliderDown()) {
        QColor halo = accent;
        halo.setAlphaF(0.18f);
        painter.setBrush(halo);
        painter.drawEllipse(QPointF(x, y), kHandle + 6, kHandle + 6);
    }
    painter.setPen(QPen(look::barColour(theme), 2));
    painter.setBrush(accent);
    painter.drawEllipse(QPointF(x, y), kHandle, kHandle);
    if (hasFocus()) {
        painter.setPen(QPen(theme.scheme.primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(x, y), kHandle + 4, kHandle + 4);
    }
}

} // namespace image_editor
