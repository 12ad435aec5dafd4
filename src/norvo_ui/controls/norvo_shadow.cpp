/*
 * Draws box shadows in software by blurring a white rounded box and tinting the result. paint()
 * looks the blurred mask up by shape, builds it through mask() on a miss, recolours a copy and
 * draws it. Both mask() and paint() take the margin from reach(), and the shadow sits in the right
 * place because the two agree on it.
 */
#include "norvo_ui/controls/norvo_shadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QCache>
#include <QPainter>
#include <QPainterPath>

namespace norvo {

namespace {

// The usual conversion from a box-shadow blur radius to a Gaussian sigma.
qreal sigmaOf(qreal blur)
{
    // Blur 0 gives sigma 0, which means no margin and no blur passes. Blur 10 gives about 6.27, so
    // reach() returns 19.
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

// One horizontal or vertical box-blur pass over the alpha channel; three passes
// of a width derived from sigma come within a few percent of a Gaussian.
void boxBlurAlpha(QImage& image, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // The pass overwrites the pixels it reads, so the old alphas of the line are copied out first.
    std::vector<int> source(static_cast<size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb& {
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        };
        for (int i = 0; i < length; ++i)
            source[static_cast<size_t>(i)] = qAlpha(pixel(i));
        // A running total keeps the cost per pixel the same for any radius. Pixels past the ends
        // count as zero while the divisor stays the full window, so with radius 1 the alphas 0,
        // 255, 0 become 85, 85, 85.
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < length)
                sum += source[static_cast<size_t>(i)];
        for (int i = 0; i < length; ++i) {
            const int a = sum / window;
            pixel(i) = qRgba(a, a, a, a); // premultiplied white
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0)
                sum -= source[static_cast<size_t>(out)];
            if (in < length)
                sum += source[static_cast<size_t>(in)];
        }
    }
}

} // namespace

qreal NorvoShadow::reach(qreal blur)
{
    return std::ceil(3 * sigmaOf(blur));
}

QImage NorvoShadow::mask(const QSizeF& box, qreal radius, qreal blur, qreal devicePixelRatio)
{
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);
    const qreal room = reach(blur);
    const QSize pixels(static_cast<int>(std::ceil((box.width() + 2 * room) * ratio)),
                       static_cast<int>(std::ceil((box.height() + 2 * room) * ratio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(QPointF(room, room), box), radius, radius);
    }
    const qreal sigma = sigmaOf(blur) * ratio;
    // Three boxes of width 2r + 1 have a joint variance of r² + r, and solving that for sigma²
    // gives the formula. Sigma 6.27 gives r = 6, so three passes spread 18 pixels, within the
    // reach of 19.
    if (sigma > 0) {
        // Box width for three passes approximating a Gaussian of this sigma.
        const int r = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurAlpha(image, r, true);
            boxBlurAlpha(image, r, false);
        }
    }
    // Set last because the painter above already scales by hand; with the ratio set earlier the
    // box would be scaled twice.
    image.setDevicePixelRatio(ratio);
    return image;
}

void NorvoShadow::paint(QPainter& painter, const QRectF& box, qreal radius, const QColor& colour,
                        qreal blur, const QPointF& offset)
{
    if (box.isEmpty() || colour.alpha() == 0)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Masks are cached by shape, so repaints and equal cards blur only once.
    static QCache<QString, QImage> cache(64);
    // Colour and offset are left out of the key since they are applied after the lookup. The pixel
    // ratio is in it because the mask's pixels depend on it.
    const QString key = QStringLiteral("%1x%2 r%3 b%4 @%5")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(ratio);
    QImage* cached = cache.object(key);
    if (!cached) {
        cached = new QImage(mask(box.size(), radius, blur, ratio));
        // The cache takes ownership. The default cost of 1 is under the limit of 64, so the new
        // mask is not dropped at once and the pointer stays valid below.
        cache.insert(key, cached);
    }
    // Opening a painter on this copy detaches it, so the cached mask stays white for other
    // colours.
    QImage tinted = *cached;
    {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), tinted.deviceIndependentSize()), colour);
    }
    const qreal room = reach(blur);
    // Stepping back by the margin puts the box inside the mask exactly over the shifted box.
    painter.drawImage(box.topLeft() + offset - QPointF(room, room), tinted);
}

} // namespace norvo
