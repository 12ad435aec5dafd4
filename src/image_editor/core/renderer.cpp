/*
 * Turns a photo plus an edit into pixels in a fixed order: geometry first, then colours, then
 * strokes, then texts. The one-shot route runs these steps afresh and can flatten transparency
 * onto a background. The preview route runs the same steps through caches: a proxy feeds the
 * scaled photo, the colour pass writes that into a frame, and a separately kept overlay is blended
 * on top. Both routes share the geometry and overlay helpers, so a change to either helper shows
 * in both. Strokes and texts stay in source pixels until the painter's transform maps them to the
 * output.
 */
#include "image_editor/core/renderer.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "image_editor/core/filters.h"

namespace image_editor {

namespace {

// The size is in source pixels, so the painter's transform must do the scaling to the output. Qt
// refuses a pixel size below 1, hence the lower limit.
QFont textFont(const TextLayer& layer, QSize source)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(normalTextSize(source) * layer.fontScale))));
    font.setWeight(QFont::DemiBold);
    return font;
}

// The room around the letters inside a text's box, as a share of the letter size.
constexpr double kPadding = 0.3;

// Empty parts are kept, so a blank line takes up its height and an empty text still counts as one
// line.
QStringList linesOf(const TextLayer& layer)
{
    return layer.text.split(QLatin1Char('\n'));
}

// The photo part of the edit at `target` size, before colours: crop, scale,
// then mirror and turn, which move whole pixels and cost little.
QImage transformPhoto(const QImage& photo, const PictureGeometry& geometry, QSize target)
{
    const QRectF crop = geometry.cropInSource();
    // The crop is in fractions, so it fits a photo of any resolution. Rounding outwards can step
    // past the photo's edge, which the intersection cuts off again.
    const QRect area = QRectF(crop.x() * photo.width(), crop.y() * photo.height(),
                              crop.width() * photo.width(), crop.height() * photo.height())
                           .toAlignedRect()
                           .intersected(photo.rect());
    // Scaling happens before the turn, so an odd number of quarter turns swaps the sides: a
    // 300×400 target is scaled as 400×300 and becomes 300×400 once turned.
    const QSize unturned = geometry.quarterTurns % 2 ? target.transposed() : target;
    QImage part = area == photo.rect() ? photo : photo.copy(area);
    if (part.size() != unturned)
        part = part.scaled(unturned, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Mirroring has to come before the turn; with an odd number of quarter turns the other order
    // gives a different picture, and the overlays would no longer line up with it.
    if (geometry.flipped)
        part = std::move(part).mirrored(true, false);
    if (geometry.quarterTurns)
        part = part.transformed(QTransform().rotate(90.0 * geometry.quarterTurns));
    return part;
}

void paintOverlays(QPainter& painter, const EditState& state, QSize source, QSize target)
{
    if (state.strokes.isEmpty() && state.texts.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // This replaces whatever transform the painter had, so the painter must belong to an image of
    // exactly the target size.
    painter.setTransform(state.geometry.sourceToOutput(source, target));
    for (const Stroke& stroke : state.strokes)
        paintStroke(painter, stroke);
    for (const TextLayer& layer : state.texts)
        paintText(painter, layer, source);
}

} // namespace

void paintStroke(QPainter& painter, const Stroke& stroke)
{
    QPen pen(stroke.style.color, stroke.style.width, Qt::SolidLine, stroke.style.cap,
             stroke.style.join);
    // A filled stroke gets no pen, so its width does not fatten the shape; an unfilled one gets no
    // brush, so an open curve is not filled in.
    painter.setPen(stroke.style.fill ? Qt::NoPen : pen);
    painter.setBrush(stroke.style.fill ? QBrush(stroke.style.color) : Qt::NoBrush);
    painter.drawPath(stroke.path);
}

// The box is centred on the origin, before the layer's own scale, turn and place. It must use the
// same font, lines and padding as paintText: with 40-pixel letters the padding is 12, adding 24 to
// both width and height.
QRectF textBox(const TextLayer& layer, QSize source)
{
    const QFont font = textFont(layer, source);
    const QFontMetricsF metrics(font);
    double width = 0;
    const QStringList lines = linesOf(layer);
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double pad = font.pixelSize() * kPadding;
    const double w = width + 2 * pad;
    const double h = metrics.lineSpacing() * double(lines.size()) + 2 * pad;
    return QRectF(-w / 2, -h / 2, w, h);
}

// Qt applies the last call to a point first: scale, then turn, then move. That keeps scaling and
// turning about the text's centre; a centre of (0.5, 0.5) on a 4000×3000 source lands at (2000,
// 1500).
QTransform textTransform(const TextLayer& layer, QSize source)
{
    QTransform t;
    t.translate(layer.center.x() * source.width(), layer.center.y() * source.height());
    t.rotate(layer.rotation);
    t.scale(layer.scale, layer.scale);
    return t;
}

QPolygonF textOutline(const TextLayer& layer, QSize source)
{
    return textTransform(layer, source).map(QPolygonF(textBox(layer, source)));
}

void paintText(QPainter& painter, const TextLayer& layer, QSize source)
{
    if (layer.text.isEmpty())
        return;
    const QFont font = textFont(layer, source);
    const QFontMetricsF metrics(font);
    const QRectF box = textBox(layer, source);
    const double pad = font.pixelSize() * kPadding;

    QPainterPath letters;
    const QStringList lines = linesOf(layer);
    // addText places letters by their baseline, so the first line sits one ascent below the padded
    // top.
    double baseline = box.top() + pad + metrics.ascent();
    for (const QString& line : lines) {
        const double advance = metrics.horizontalAdvance(line);
        double x = -advance / 2;
        if (layer.align & Qt::AlignLeft)
            x = box.left() + pad;
        else if (layer.align & Qt::AlignRight)
            x = box.right() - pad - advance;
        letters.addText(QPointF(x, baseline), font, line);
        baseline += metrics.lineSpacing();
    }

    painter.save();
    // Combined with the transform already set, not replacing it: layer to source, then source to
    // target. The save and restore around it keep one layer's placement from leaking into the
    // next.
    painter.setTransform(textTransform(layer, source), true);
    // A flipped photo carries its texts to their mirrored places, tilted
    // the mirrored way, but their letters must still read: a reflection
    // about the text's own upright axis undoes the mirroring of the glyphs
    // alone (the box is symmetric about it, so nothing moves).
    if (painter.transform().determinant() < 0)
        painter.scale(-1, 1);
    painter.setPen(Qt::NoPen);
    const double corner = pad;
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, corner, corner);
    switch (layer.backgroundMode) {
    case TextBackgroundMode::onlyColor:
        painter.fillPath(letters, layer.color);
        break;
    case TextBackgroundMode::backgroundAndColor:
        painter.fillPath(boxPath, layer.background);
        painter.fillPath(letters, layer.color);
        break;
    case TextBackgroundMode::background:
        // Only the text colour is used here; the letters are holes through which the picture
        // shows.
        painter.fillPath(boxPath.subtracted(letters), layer.color);
        break;
    }
    painter.restore();
}

QImage renderEdit(const QImage& photo, QSize source, const EditState& state, QSize target,
                  QColor background)
{
    QImage picture = transformPhoto(photo, state.geometry, target);
    lookTransform(state.tune, state.filter).applyTo(picture);
    // Flattening comes after the colour pass, so the look does not tint the background, and before
    // the overlays, which are painted in their own colours.
    if (picture.hasAlphaChannel() && background.alpha() > 0) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(background);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
        // The painter must let go of the image before it is moved away.
        painter.end();
        picture = std::move(flat);
    }
    QPainter painter(&picture);
    paintOverlays(painter, state, source, target);
    return picture;
}

// This also enlarges: both 4000×3000 and 400×300 give 800×600 in 800×800 bounds. Callers that must
// not enlarge check first, and an empty input gives an invalid size.
QSize fittedSize(QSize result, QSize bounds)
{
    if (result.isEmpty() || bounds.isEmpty())
        return {};
    const QSize fitted = result.scaled(bounds, Qt::KeepAspectRatio);
    // A very long, thin picture can round to nothing: 10000×5 in 1000×1000 gives a height of 0,
    // raised to 1.
    return fitted.expandedTo(QSize(1, 1));
}

PictureRenderer::PictureRenderer(QImage source) : m_source(std::move(source)) {}

const QImage& PictureRenderer::proxyFor(QSize needed, QImage& proxy)
{
    if (needed.width() >= m_source.width() || needed.height() >= m_source.height())
        return m_source;
    // At least as large as asked and not much larger, so every later step
    // works on few pixels; it is made again only when the need changes a lot.
    const bool fits = !proxy.isNull() && proxy.width() >= needed.width() &&
                      proxy.height() >= needed.height() && proxy.width() <= 2 * needed.width();
    if (!fits) {
        // Expanding covers the need on both sides: for a 4000×3000 source and a need of 1000×700
        // the proxy is 1000×750, reusable until the needed width drops below 500.
        const QSize size = m_source.size().scaled(needed, Qt::KeepAspectRatioByExpanding);
        proxy = m_source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return proxy;
}

const QImage& PictureRenderer::scaledPhoto(const PictureGeometry& geometry, QSize target,
                                           Scaled& cache, QImage& proxy)
{
    // Colours, strokes and texts are left out of the key because this image holds none of them;
    // anything new that affects transformPhoto must be added.
    if (cache.image.isNull() || cache.geometry != geometry || cache.target != target) {
        // The source resolution that gives `target` pixels for the cropped part.
        const QRectF crop = geometry.cropInSource();
        const QSize unturned = geometry.quarterTurns % 2 ? target.transposed() : target;
        // A crop half the photo's width shown 800 pixels wide needs the whole photo at 1600. The
        // tiny lower limit prevents division by zero.
        const QSize needed(int(std::ceil(unturned.width() / std::max(crop.width(), 1e-6))),
                           int(std::ceil(unturned.height() / std::max(crop.height(), 1e-6))));
        cache.image = transformPhoto(proxyFor(needed, proxy), geometry, target);
        cache.geometry = geometry;
        cache.target = target;
    }
    return cache.image;
}

QImage PictureRenderer::render(const EditState& state, QSize target)
{
    const QSize size = fittedSize(state.geometry.outputSize(sourceSize()), target);
    if (size.isEmpty())
        return {};
    // The look goes from the cached photo into the frame in one pass; the
    // cached photo itself is never coloured.
    const QImage& photo = scaledPhoto(state.geometry, size, m_view, m_proxy);
    lookTransform(state.tune, state.filter).applyTo(photo, m_frame);
    if (!state.strokes.isEmpty() || !state.texts.isEmpty()) {
        QPainter painter(&m_frame);
        // The overlay is already at frame size, so it is drawn without a transform.
        painter.drawImage(0, 0, overlayFor(state, size));
    }
    return m_frame;
}

const QImage& PictureRenderer::overlayFor(const EditState& state, QSize size)
{
    Overlay& o = m_overlay;
    // Tune and filter are not compared since they never touch the overlay, so a colour change
    // reuses it.
    const bool same = o.size == size && o.geometry == state.geometry &&
                      o.strokes == state.strokes &&
                      std::equal(o.texts.begin(), o.texts.end(), state.texts.begin(),
                                 state.texts.end(), sameLayer);
    if (!same) {
        o.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it must be cleared before painting.
        o.image.fill(Qt::transparent);
        QPainter painter(&o.image);
        paintOverlays(painter, state, sourceSize(), size);
        o.strokes = state.strokes;
        o.texts = state.texts;
        o.geometry = state.geometry;
        o.size = size;
    }
    return o.image;
}

// The given filter takes the place of the edit's own, and strokes and texts are left out. Separate
// caches let thumbnails of one size share a scaled photo without pushing out the view's.
QImage PictureRenderer::filterThumbnail(const EditState& state, const QString& filter, QSize size)
{
    const QSize fitted = fittedSize(state.geometry.outputSize(sourceSize()), size);
    if (fitted.isEmpty())
        return {};
    QImage picture;
    lookTransform(state.tune, filter)
        .applyTo(scaledPhoto(state.geometry, fitted, m_thumb, m_thumbProxy), picture);
    return picture;
}

} // namespace image_editor
