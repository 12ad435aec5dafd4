/*
 * Renders a symbol as a gradient-coloured image and draws it centred in a square. The widget's
 * paint event goes through the static paint(), which asks image() for a new picture each time.
 * Other controls can call paint() with their own painter and need no widget.
 */
#include "norvo_ui/controls/neon_icon.h"

#include <cmath>

#include <QPainter>

#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/norvo_colors.h"

namespace norvo {

NeonIcon::NeonIcon(const QString& icon, int size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size, size);
}

void NeonIcon::setIcon(const QString& icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void NeonIcon::setIconSize(int size)
{
    m_size = size;
    setFixedSize(size, size);
    update();
}

QSize NeonIcon::sizeHint() const
{
    return {m_size, m_size};
}

QImage NeonIcon::image(const QString& icon, int size, qreal devicePixelRatio)
{
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);
    // Rounded up so that a fractional size still fits: 15 at a ratio of 1.5 is 22.5, giving 23
    // pixels.
    const int side = static_cast<int>(std::ceil(size * ratio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the SourceIn step would keep their alpha as if it
    // were ink.
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::white);
    painter.setFont(IconFont::font(size));
    const QRectF square(0, 0, size, size);
    painter.drawText(square, Qt::AlignCenter, icon);
    // SourceIn keeps the glyph's coverage as alpha and takes the colour from the gradient.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(square, NorvoColors::neonOver(square));
    return image;
}

void NeonIcon::paint(QPainter& painter, const QRectF& square, const QString& icon)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int size = static_cast<int>(std::lround(std::min(square.width(), square.height())));
    const QImage glyph = image(icon, size, ratio);
    // Centres the glyph: in a 30 by 20 square at 0,0 the size is 20 and the corner lands at 5,0.
    const QPointF at(square.center().x() - size / 2.0, square.center().y() - size / 2.0);
    painter.drawImage(QPointF(std::round(at.x()), std::round(at.y())), glyph);
}

void NeonIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_icon);
}

} // namespace norvo
