/*
 * Paints a tile made of a square thumbnail with rounded corners, a label below it and an outline
 * that tells the checked, hovered and focused states apart. A new thumbnail only replaces the
 * stored image and schedules a repaint. The size hint and the painting share the same constants
 * and label style, so a change to the layout has to reach both. Colours and text style are read
 * from the current theme at each use and not kept in the tile.
 */
#include "image_editor/ui/look_tile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "image_editor/ui/editor_look.h"
#include "norvo_ui/theme/theme_controller.h"

namespace image_editor {

namespace {
constexpr int kPad = 4;
constexpr int kLabelGap = 6;
constexpr qreal kRadius = 12;
} // namespace

LookTile::LookTile(const QString& filter, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_filter(filter)
{
    look::setUpChoice(*this, label);
}

void LookTile::setThumbnail(const QImage& thumbnail)
{
    m_thumbnail = thumbnail;
    update();
}

QSize LookTile::sizeHint() const
{
    const norvo::TextStyle style = norvo::ThemeController::current().text.labelMedium;
    // The extra 8 leaves room at the sides for the outlines: 68 + 8 + 8 gives a width of 84, which
    // puts the square 8 pixels in from each edge.
    return {kThumbSide + 2 * kPad + 8, kPad + kThumbSide + kLabelGap + style.lineHeight + kPad};
}

void LookTile::paintEvent(QPaintEvent*)
{
    const norvo::Theme theme = norvo::ThemeController::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame((width() - kThumbSide) / 2.0, kPad, kThumbSide, kThumbSide);
    QPainterPath shape;
    shape.addRoundedRect(frame, kRadius, kRadius);
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(frame, look::canvasColour());
    if (!m_thumbnail.isNull()) {
        // Cover the square, cutting the longer side: every tile the same shape.
        const QSizeF image = m_thumbnail.deviceIndependentSize();
        // The larger ratio fills both sides. A 136 x 68 image gives 0.5 and 1, so it is drawn at 1
        // and the clip cuts 34 pixels from its left and right.
        const double cover =
            std::max(frame.width() / image.width(), frame.height() / image.height());
        QSizeF drawn = image * cover;
        QRectF target(frame.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        painter.drawImage(target, m_thumbnail);
    }
    // This ends the clip, which would otherwise cut off the ring and the label outside the square.
    painter.restore();
    const bool selected = isChecked();
    if (selected) {
        painter.setPen(QPen(theme.scheme.primary, 3));
        painter.drawRoundedRect(frame.adjusted(-1.5, -1.5, 1.5, 1.5), kRadius + 1.5, kRadius + 1.5);
    } else if (underMouse()) {
        painter.setPen(QPen(theme.scheme.outline, 1));
        painter.drawPath(shape);
    }
    const norvo::TextStyle style = theme.text.labelMedium;
    const QFont font = style.withWeight(selected ? QFont::Bold : QFont::Medium).font();
    painter.setFont(font);
    painter.setPen(selected ? theme.scheme.primary : theme.scheme.onSurface);
    const QRectF label(0, frame.bottom() + kLabelGap, width(), style.lineHeight);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, label.width()));
    if (hasFocus()) {
        painter.setPen(QPen(theme.scheme.primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
}

} // namespace image_editor
