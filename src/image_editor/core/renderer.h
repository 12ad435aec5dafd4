#pragma once

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include "image_editor/core/edit_state.h"

class QPainter;

namespace image_editor {

// Paints one stroke; the painter's transform maps source pixels to the target.
void paintStroke(QPainter& painter, const Stroke& stroke);

// Paints one text layer; the painter's transform maps source pixels to the
// target, `source` is the full source size (texts are sized by it).
void paintText(QPainter& painter, const TextLayer& layer, QSize source);

// Where a text layer lies, in source pixels: its box around its centre,
// scaled and turned (for hit tests and the selection frame). The box is
// `textTransform` applied to `textBox`.
QRectF textBox(const TextLayer& layer, QSize source);
QTransform textTransform(const TextLayer& layer, QSize source);
QPolygonF textOutline(const TextLayer& layer, QSize source);

// Renders the whole edit at `target` size from `photo`, which is the source
// at any resolution (a view-sized proxy while editing, the full picture or a
// DCT-scaled decode at export); `source` is the full source size that strokes
// and texts are measured in. Transparent parts stay transparent unless a
// `background` is given.
QImage renderEdit(const QImage& photo, QSize source, const EditState& state, QSize target,
                  QColor background = Qt::transparent);

/**
 * @brief The editor's preview: renders the edit at the view's size from a
 * proxy of the source no bigger than needed, and keeps the scaled and cropped
 * photo between calls, so a slider step costs one table pass over the view's
 * pixels and one blend of the strokes and texts, which are painted again only
 * when they change. Not thread-safe: one renderer per thread.
 */
class PictureRenderer
{
public:
    explicit PictureRenderer(QImage source);

    QSize sourceSize() const { return m_source.size(); }
    const QImage& source() const { return m_source; }

    // The edit fitted into `target` (keeping its aspect ratio). Dropping the
    // last frame before asking for the next lets it be written over in place.
    QImage render(const EditState& state, QSize target);
    // A small live picture of `filter` on the current edit, for the look list.
    QImage filterThumbnail(const EditState& state, const QString& filter, QSize size);

private:
    /** @brief A scaled and cropped photo, before colours, and what it was made for. */
    struct Scaled
    {
        QImage image;
        PictureGeometry geometry;
        QSize target;
    };
    const QImage& proxyFor(QSize needed, QImage& proxy);
    const QImage& scaledPhoto(const PictureGeometry& geometry, QSize target, Scaled& cache,
                              QImage& proxy);

    QImage m_source;
    // The view's proxy and the last photo made from it; the look list has its own.
    QImage m_proxy;
    Scaled m_view;
    QImage m_thumbProxy;
    Scaled m_thumb;
    // The last preview, written over again when its owner has let it go, and
    // the strokes and texts painted once on a clear layer until they change.
    QImage m_frame;
    struct Overlay
    {
        QImage image;
        QList<Stroke> strokes;
        QList<TextLayer> texts;
        PictureGeometry geometry;
        QSize size;
    };
    Overlay m_overlay;
    const QImage& overlayFor(const EditState& state, QSize size);
};

// The size an edit is shown at inside `bounds`, keeping the result's aspect.
QSize fittedSize(QSize result, QSize bounds);

} // namespace image_editor
