#pragma once

#include <QPointF>
#include <QPointer>
#include <QTransform>
#include <QWidget>

class QGestureEvent;

namespace norvo::filer_viewer {

/**
 * @brief Pans and zooms one content widget inside its area: the wheel and a
 * pinch zoom about the pointer, a drag pans, a double click is reported.
 *
 * The content is scaled by being resized (it paints itself to its rectangle),
 * so a picture stays sharp at every scale and only the visible part is drawn.
 */
class ZoomView : public QWidget
{
    Q_OBJECT
public:
    // Smaller than the whole picture is of no use; beyond eight times a
    // photo's pixels are already larger than a fingertip.
    static constexpr double kMinScale = 1.0;
    static constexpr double kMaxScale = 8.0;

    explicit ZoomView(QWidget* parent = nullptr);

    // Puts `content` in (taking it as a child) and deletes the one before.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    QTransform zoom() const { return m_zoom; }
    // Applied at once; held within the scale limits and so that the content
    // always covers the area.
    void setZoom(const QTransform& zoom);

Q_SIGNALS:
    void doubleClicked(QPointF position);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void zoomAbout(QPointF point, double factor);
    void gesture(QGestureEvent* event);
    QTransform held(const QTransform& zoom) const;
    void place();

    QPointer<QWidget> m_content;
    QTransform m_zoom;
    bool m_dragging = false;
    QPointF m_lastDrag;
    double m_pinchStartScale = 1.0;
};

} // namespace norvo::filer_viewer
