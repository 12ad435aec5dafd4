#pragma once

#include <functional>

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

#include "image_editor/ui/view_transform.h"

class QTouchEvent;

namespace image_editor {

class CanvasTool;

/**
 * @brief The dark stage the picture lies on: it shows a preview of the
 * picture fitted to the view, zooms (wheel at the cursor, pinch, keys) and
 * pans (drag), and hands pointer presses to the sub-editor's tool.
 *
 * The picture is measured in "display" pixels: the full-resolution result the
 * screen shows (cropped in the main view, uncropped while cropping). The
 * preview may hold fewer pixels than that; `previewWanted` asks for more when
 * the zoom needs them.
 */
class PhotoCanvas : public QWidget
{
    Q_OBJECT
public:
    // Paints what lies over the photo (strokes, texts) given display → view.
    using LayerPainter = std::function<void(QPainter&, const QTransform& displayToView)>;

    explicit PhotoCanvas(QWidget* parent = nullptr);
    ~PhotoCanvas() override;

    /**
     * The picture's full-resolution size and how source pixels map into it.
     * A new size fits the picture to the view again.
     */
    void setPicture(const QSizeF& displaySize, const QTransform& sourceToDisplay);
    QSizeF displaySize() const { return m_display; }
    const QTransform& sourceToDisplay() const { return m_sourceToDisplay; }
    /** The photo's pixels over the whole display area, at any resolution. */
    void setPreview(const QImage& preview);
    const QImage& preview() const { return m_preview; }
    void setLayerPainter(LayerPainter painter);
    /** Whatever covers the picture before it is drawn; transparent parts show it. */
    void setPaper(const QColor& paper);

    /** The tool the pointer goes to; null pans. Not owned. */
    void setTool(CanvasTool* tool);
    CanvasTool* tool() const { return m_tool; }

    const ViewTransform& view() const { return m_view; }
    void setView(const ViewTransform& view);
    bool isFitted() const { return m_fitted; }
    void fitToView();
    void showActualSize();
    void zoomAt(const QPointF& anchor, double factor);

    QPointF viewToDisplay(const QPointF& view) const { return m_view.toPicture(view); }
    QPointF displayToView(const QPointF& display) const { return m_view.toView(display); }
    QPointF viewToSource(const QPointF& view) const;
    QPointF sourceToView(const QPointF& source) const;
    /** Display pixels → view pixels as a painter transform. */
    QTransform displayToViewMatrix() const { return m_view.matrix(); }
    /** View pixels per source pixel, for a stroke width that looks the same at any zoom. */
    double sourceScale() const;
    /** How many preview pixels across the display width the current zoom can show. */
    int wantedPreviewWidth() const;

Q_SIGNALS:
    // The zoom or the view size changed so that the preview has too few
    // pixels (or far too many): render one `width` pixels across.
    void previewWanted(int width);
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void changeView(const ViewTransform& view, bool fitted);
    void askForPreview();
    bool touch(QTouchEvent* event);
    void pointerPress(const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void pointerMove(const QPointF& at);
    void pointerRelease(const QPointF& at);

    QSizeF m_display;
    QTransform m_sourceToDisplay;
    QImage m_preview;
    LayerPainter m_layers;
    QColor m_paper = Qt::white;
    CanvasTool* m_tool = nullptr;
    ViewTransform m_view;
    bool m_fitted = true;

    enum class Drag { none, tool, pan };
    Drag m_drag = Drag::none;
    QPointF m_last;
    // Two fingers: their distance and middle when the pinch began or last moved.
    bool m_pinching = false;
    double m_pinchDistance = 0;
    QPointF m_pinchCentre;
};

} // namespace image_editor
