#include "norvo_filer/ui/private/zoom_view.h"

#include <algorithm>
#include <cmath>

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QWheelEvent>

namespace norvo::filer_viewer {

namespace {

double scaleOf(const QTransform& zoom)
{
    return zoom.m11();
}

} // namespace

ZoomView::ZoomView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("zoomView"));
    grabGesture(Qt::PinchGesture);
}

void ZoomView::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    if (m_content) {
        // Hidden at once: the deletion waits for the event loop, and the old
        // content must not show around or through the new one until then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        m_content->show();
    }
    place();
}

void ZoomView::setZoom(const QTransform& zoom)
{
    m_zoom = held(zoom);
    place();
}

QTransform ZoomView::held(const QTransform& zoom) const
{
    const double s = std::clamp(scaleOf(zoom), kMinScale, kMaxScale);
    // The content is the area scaled by s; its edges may not come inside
    // the area, or black bands would open beside a zoomed picture.
    const double minX = width() - s * width();
    const double minY = height() - s * height();
    const double x = std::clamp(zoom.dx(), std::min(minX, 0.0), 0.0);
    const double y = std::clamp(zoom.dy(), std::min(minY, 0.0), 0.0);
    if (s == 1.0 && x == 0 && y == 0)
        return QTransform();
    return QTransform(s, 0, 0, s, x, y);
}

void ZoomView::place()
{
    if (!m_content)
        return;
    const QRectF area = m_zoom.mapRect(QRectF(rect()));
    m_content->setGeometry(area.toAlignedRect());
}

void ZoomView::zoomAbout(QPointF point, double factor)
{
    const double s = scaleOf(m_zoom);
    const double next = std::clamp(s * factor, kMinScale, kMaxScale);
    if (next == s)
        return;
    // The point under the pointer stays where it is: p = next * q + t'.
    const QPointF offset(m_zoom.dx(), m_zoom.dy());
    const QPointF moved = point - (point - offset) * (next / s);
    setZoom(QTransform(next, 0, 0, next, moved.x(), moved.y()));
}

void ZoomView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_zoom = held(m_zoom);
    place();
}

void ZoomView::wheelEvent(QWheelEvent* event)
{
    const QPoint steps = event->angleDelta();
    if (steps.y() == 0) {
        event->ignore();
        return;
    }
    // A notch (120) zooms by about a fifth.
    zoomAbout(event->position(), std::pow(1.0015, steps.y()));
    event->accept();
}

void ZoomView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_lastDrag = event->position();
    if (!m_zoom.isIdentity())
        setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ZoomView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPointF delta = event->position() - m_lastDrag;
    m_lastDrag = event->position();
    if (m_zoom.isIdentity())
        return;
    setZoom(QTransform(scaleOf(m_zoom), 0, 0, scaleOf(m_zoom), m_zoom.dx() + delta.x(),
                       m_zoom.dy() + delta.y()));
}

void ZoomView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        unsetCursor();
    }
}

void ZoomView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    Q_EMIT doubleClicked(event->position());
    event->accept();
}

bool ZoomView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        // Touchpad pinches arrive as native zoom steps.
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            zoomAbout(native->position(), 1.0 + native->value());
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        gesture(static_cast<QGestureEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void ZoomView::gesture(QGestureEvent* event)
{
    // Touch screens pinch through the gesture framework.
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return;
    if (pinch->state() == Qt::GestureStarted)
        m_pinchStartScale = scaleOf(m_zoom);
    if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
        const double wanted = m_pinchStartScale * pinch->totalScaleFactor();
        zoomAbout(mapFromGlobal(pinch->centerPoint().toPoint()), wanted / scaleOf(m_zoom));
    }
    event->accept(pinch);
}

} // namespace norvo::filer_viewer
