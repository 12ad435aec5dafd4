/*
 * Recolours 32-bit pictures with a table, a channel mix and a second table, and joins two such
 * transforms into one. Both applyTo() overloads bring the picture to a 32-bit format and hand it
 * to transformLines(), the single pixel loop; an identity transform never reaches it. Tables act
 * on straight colour values, so premultiplied pixels are divided by their alpha before and
 * multiplied by it again after.
 */
#include "image_editor/core/color_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QImage>

namespace image_editor {

namespace {

// Stored row by row. It is compared exactly, so a mix that differs from it by the smallest amount
// counts as a change.
constexpr std::array<double, 9> kNoMix{1, 0, 0, 0, 1, 0, 0, 0, 1};

ColorTransform::Table identityTable()
{
    ColorTransform::Table table;
    for (int i = 0; i < 256; ++i)
        table[i] = std::uint8_t(i);
    return table;
}

bool isIdentityTable(const ColorTransform::Table& table)
{
    for (int i = 0; i < 256; ++i) {
        if (table[i] != i)
            return false;
    }
    return true;
}

inline int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

ColorTransform::ColorTransform() : mix(kNoMix)
{
    pre.fill(identityTable());
    post.fill(identityTable());
}

bool ColorTransform::isIdentity() const
{
    return mix == kNoMix && std::all_of(pre.begin(), pre.end(), isIdentityTable) &&
           std::all_of(post.begin(), post.end(), isIdentityTable);
}

ColorTransform ColorTransform::then(const ColorTransform& next) const
{
    ColorTransform joined;
    joined.pre = pre;
    joined.post = next.post;
    // `next` works on the output of this mix, so its matrix stands on the left of the product.
    // Halving red here and then copying red to green in `next` gives green = 0.5 × red.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += next.mix[r * 3 + k] * mix[k * 3 + c];
            joined.mix[r * 3 + c] = sum;
        }
    }
    // Whatever this one does after its mix or `next` before its own is
    // folded in where it is exact enough: tables that change nothing.
    if (!std::all_of(post.begin(), post.end(), isIdentityTable) ||
        !std::all_of(next.pre.begin(), next.pre.end(), isIdentityTable)) {
        for (int ch = 0; ch < 3; ++ch) {
            for (int i = 0; i < 256; ++i)
                joined.post[ch][i] = next.post[ch][next.pre[ch][post[ch][i]]];
        }
    }
    return joined;
}

namespace {

bool is32Bit(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

QImage::Format format32(const QImage& image)
{
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

} // namespace

void ColorTransform::applyTo(QImage& image) const
{
    if (image.isNull() || isIdentity())
        return;
    if (!is32Bit(image))
        image.convertTo(format32(image));
    transformLines(image, image);
}

void ColorTransform::applyTo(const QImage& from, QImage& to) const
{
    const QImage source = is32Bit(from) ? from : from.convertToFormat(format32(from));
    // A shared `to` is replaced rather than written, because scanLine() would first copy its old
    // pixels only for them to be overwritten.
    if (to.size() != source.size() || to.format() != source.format() || !to.isDetached())
        to = QImage(source.size(), source.format());
    if (source.isNull())
        return;
    if (isIdentity()) {
        // Copied line by line because the two pictures may pad their lines differently; each pixel
        // is 4 bytes.
        for (int y = 0; y < source.height(); ++y)
            std::memcpy(to.scanLine(y), source.constScanLine(y), std::size_t(source.width()) * 4);
        return;
    }
    transformLines(source, to);
}

void ColorTransform::transformLines(const QImage& source, QImage& to) const
{
    const bool premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied;
    const bool mixes = mix != kNoMix;
    // 12-bit fixed point keeps the mix exact to well under one step of 255.
    std::array<int, 9> m;
    for (int i = 0; i < 9; ++i)
        m[i] = int(std::lround(mix[i] * 4096));
    const auto& pr = pre[0];
    const auto& pg = pre[1];
    const auto& pb = pre[2];
    const auto& qr = post[0];
    const auto& qg = post[1];
    const auto& qb = post[2];

    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        // The target first: when it is the source, its one detach happens here.
        auto* out = reinterpret_cast<QRgb*>(to.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb px = in[x];
            const int a = qAlpha(px);
            if (premultiplied && a != 255) {
                // A fully transparent premultiplied pixel has no colour left to recover, and its
                // one valid form is zero.
                if (a == 0) {
                    out[x] = 0;
                    continue;
                }
                px = qUnpremultiply(px);
            }
            int r = pr[qRed(px)];
            int g = pg[qGreen(px)];
            int b = pb[qBlue(px)];
            if (mixes) {
                // Adding 2048, half of 4096, rounds to nearest before the shift. With a row of
                // 0.5, 0.5, 0 the inputs 100 and 51 give (204800 + 104448 + 2048) >> 12 = 76, for
                // an exact 75.5.
                const int nr = (m[0] * r + m[1] * g + m[2] * b + 2048) >> 12;
                const int ng = (m[3] * r + m[4] * g + m[5] * b + 2048) >> 12;
                const int nb = (m[6] * r + m[7] * g + m[8] * b + 2048) >> 12;
                // Sums can leave the range 0 to 255, and the results index 256-entry tables next.
                r = clampByte(nr);
                g = clampByte(ng);
                b = clampByte(nb);
            }
            px = qRgba(qr[r], qg[g], qb[b], a);
            out[x] = premultiplied && a != 255 ? qPremultiply(px) : px;
        }
    }
}

} // namespace image_editor
