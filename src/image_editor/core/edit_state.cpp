/*
 * Does the arithmetic of an edit's geometry, and compares and measures edit states. The geometry
 * is applied in a fixed order, mirror, clockwise quarter turns, then crop, and the crop is kept in
 * fractions of the turned picture. The methods that turn or flip therefore return a copy whose
 * crop has moved along, so that the same part of the picture stays selected, and the way back to
 * the source undoes the steps in reverse.
 */
#include "image_editor/core/edit_state.h"

#include <algorithm>
#include <cmath>

namespace image_editor {

namespace {

// A point in fractions of the turned picture, back in fractions of the source.
QPointF unturnFraction(QPointF p, const PictureGeometry& g)
{
    // A clockwise turn takes (x, y) to (1 − y, x); this is its inverse, run once per turn before
    // the mirror, which was applied first, is undone.
    for (int i = 0; i < g.quarterTurns; ++i)
        p = QPointF(p.y(), 1 - p.x());
    if (g.flipped)
        p.setX(1 - p.x());
    return p;
}

QRectF normalisedBounds(QPointF a, QPointF b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

QSize PictureGeometry::turnedSize(QSize source) const
{
    return quarterTurns % 2 ? source.transposed() : source;
}

QSize PictureGeometry::outputSize(QSize source) const
{
    const QSize turned = turnedSize(source);
    return QSize(std::max(1, int(std::lround(crop.width() * turned.width()))),
                 std::max(1, int(std::lround(crop.height() * turned.height()))));
}

QTransform PictureGeometry::sourceToOutput(QSize source, QSizeF output) const
{
    const double w = source.width();
    const double h = source.height();
    QTransform t;
    if (flipped)
        t = QTransform(-1, 0, 0, 1, w, 0);
    // One clockwise quarter turn of a w × h picture: (x, y) → (h − y, x).
    double tw = w;
    double th = h;
    for (int i = 0; i < quarterTurns; ++i) {
        t = t * QTransform(0, 1, -1, 0, th, 0);
        std::swap(tw, th);
    }
    const double cropW = crop.width() * tw;
    const double cropH = crop.height() * th;
    t = t * QTransform::fromTranslate(-crop.x() * tw, -crop.y() * th);
    // The crop needs a width and height above zero, since both are divisors here.
    t = t * QTransform::fromScale(output.width() / cropW, output.height() / cropH);
    return t;
}

QRectF PictureGeometry::cropInSource() const
{
    // Turning can change which corner is top left, hence the bounds. With one turn and no mirror,
    // (0.5, 0.1) and (0.8, 0.6) come back as (0.1, 0.5) and (0.6, 0.2), giving 0.1 to 0.6 across
    // and 0.2 to 0.5 down.
    return normalisedBounds(unturnFraction(crop.topLeft(), *this),
                            unturnFraction(crop.bottomRight(), *this));
}

PictureGeometry PictureGeometry::turnedRight() const
{
    PictureGeometry g = *this;
    g.quarterTurns = (quarterTurns + 1) % 4;
    // The old bottom edge becomes the left one: (0.1, 0.2) sized 0.5 × 0.3 becomes (0.5, 0.1)
    // sized 0.3 × 0.5.
    g.crop = QRectF(1 - crop.y() - crop.height(), crop.x(), crop.height(), crop.width());
    return g;
}

PictureGeometry PictureGeometry::turnedLeft() const
{
    PictureGeometry g = *this;
    g.quarterTurns = (quarterTurns + 3) % 4;
    g.crop = QRectF(crop.y(), 1 - crop.x() - crop.width(), crop.height(), crop.width());
    return g;
}

PictureGeometry PictureGeometry::flippedHorizontally() const
{
    // A mirror after k clockwise turns is the mirror before k turns the other way.
    PictureGeometry g = *this;
    g.flipped = !flipped;
    // One turn becomes three; the outer remainder keeps zero at zero instead of four.
    g.quarterTurns = (4 - quarterTurns) % 4;
    g.crop = QRectF(1 - crop.x() - crop.width(), crop.y(), crop.width(), crop.height());
    return g;
}

bool sameLayer(const TextLayer& a, const TextLayer& b)
{
    return a.text == b.text && a.color == b.color && a.background == b.background &&
           a.backgroundMode == b.backgroundMode && a.align == b.align &&
           a.fontScale == b.fontScale && a.center == b.center && a.rotation == b.rotation &&
           a.scale == b.scale;
}

bool EditState::operator==(const EditState& other) const
{
    return geometry == other.geometry && tune == other.tune && filter == other.filter &&
           strokes == other.strokes &&
           std::equal(texts.begin(), texts.end(), other.texts.begin(), other.texts.end(),
                      sameLayer);
}

std::size_t heldBytes(const Stroke& stroke)
{
    return sizeof(Stroke) + std::size_t(stroke.path.elementCount()) * sizeof(QPainterPath::Element);
}

std::size_t heldBytes(const TextLayer& layer)
{
    return sizeof(TextLayer) + std::size_t(layer.text.size()) * sizeof(QChar);
}

// A 3000 × 4000 source gives 150, while 100 × 120 would give 5 and is raised to 8.
double normalTextSize(QSize source)
{
    // A twentieth of the shorter side reads well on a phone photo at any size.
    return std::max(8.0, std::min(source.width(), source.height()) / 20.0);
}

} // namespace image_editor
