#pragma once

#include <cstddef>

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

#include "image_editor/image_editor_configs.h"

namespace image_editor {

/**
 * @brief Where the picture's pixels go: a horizontal flip, then quarter turns
 * clockwise, then a crop. Everything else (strokes, texts) lives in source
 * pixel coordinates and follows through `sourceToOutput`.
 */
struct PictureGeometry
{
    // The kept part, in fractions of the flipped and turned picture.
    QRectF crop{0, 0, 1, 1};
    int quarterTurns = 0; // clockwise, 0..3
    bool flipped = false; // mirrored left to right before turning

    bool isIdentity() const { return *this == PictureGeometry{}; }
    bool operator==(const PictureGeometry&) const = default;

    // The picture's size once flipped and turned (before the crop).
    QSize turnedSize(QSize source) const;
    // The size of the result at full resolution, in pixels (at least 1 × 1).
    QSize outputSize(QSize source) const;
    // Maps source pixel coordinates to a result of `output` pixels.
    QTransform sourceToOutput(QSize source, QSizeF output) const;
    // The crop in fractions of the source as it is, before flip and turns.
    QRectF cropInSource() const;

    // What the user means by the buttons, as seen on screen: the crop box
    // turns and mirrors with the picture.
    PictureGeometry turnedRight() const;
    PictureGeometry turnedLeft() const;
    PictureGeometry flippedHorizontally() const;
};

/** @brief The tune sliders, each from -1 to 1, 0 meaning unchanged. */
struct TuneValues
{
    double brightness = 0;
    double contrast = 0;
    double saturation = 0;
    double exposure = 0;
    double warmth = 0;

    bool isIdentity() const { return *this == TuneValues{}; }
    bool operator==(const TuneValues&) const = default;
};

/**
 * @brief One painted stroke: its path in source pixel coordinates and how it
 * is painted. Freehand strokes are smoothed curves; the eraser leaves
 * polyline pieces of them.
 */
struct Stroke
{
    QPainterPath path;
    PaintStyle style;

    bool operator==(const Stroke& other) const
    {
        return path == other.path && style.color == other.style.color &&
               style.width == other.style.width && style.cap == other.style.cap &&
               style.join == other.style.join && style.fill == other.style.fill;
    }
};

bool sameLayer(const TextLayer& a, const TextLayer& b);

/**
 * @brief The edited picture as the operations have left it, apart from the
 * pixels of the source: geometry, tune, look, strokes and texts. Texts have
 * their centre in fractions of the source picture, so they follow the
 * geometry as the strokes do.
 */
struct EditState
{
    PictureGeometry geometry;
    TuneValues tune;
    QString filter; // a name of `filterNames()`, empty for none
    QList<Stroke> strokes;
    QList<TextLayer> texts;

    bool operator==(const EditState& other) const;
};

// What a stroke or a text holds in memory, for the history's account.
std::size_t heldBytes(const Stroke& stroke);
std::size_t heldBytes(const TextLayer& layer);

// A text's normal letter height in source pixels: a share of the picture's
// shorter side, so a text looks the same on a phone photo and a scan.
double normalTextSize(QSize source);

} // namespace image_editor
