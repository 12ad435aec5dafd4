/*
 * Shows a picture under a zoomable, pannable view and shares the input between the active tool and
 * that view. Points pass through three spaces: source to display by m_sourceToDisplay, then
 * display to view by m_view. Every change of m_view goes through changeView(), which also records
 * whether the picture is fitted and checks whether the preview has a suitable width. Mouse and
 * single-finger input meet in pointerPress(), pointerMove() and pointerRelease(), where m_drag
 * records who owns the current drag.
 */
#include "image_editor/ui/photo_canvas.h"

#include <cmath>

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>

#include "image_editor/ui/canvas_tool.h"
#include "image_editor/ui/editor_look.h"

namespace image_editor {

namespace {

// One notch of a wheel (120 units) zooms by about a fifth.
constexpr double kWheelBase = 1.0015;

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

PhotoCanvas::PhotoCanvas(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    // This promises Qt that paintEvent() covers the whole widget, so the background is not erased
    // first; the full fillRect() there keeps the promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is down and the hover cursor would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 120);
}

PhotoCanvas::~PhotoCanvas() = default;

void PhotoCanvas::setPicture(const QSizeF& displaySize, const QTransform& sourceToDisplay)
{
    // A new size refits even a zoomed view, because the old position belonged to other dimensions.
    // With the size unchanged, a view the user has zoomed stays where it is.
    const bool resized = displaySize != m_display;
    m_display = displaySize;
    m_sourceToDisplay = sourceToDisplay;
    if (resized || m_fitted)
        changeView(ViewTransform::fitted(m_display, size()), true);
    else
        update();
}

void PhotoCanvas::setPreview(const QImage& preview)
{
    m_preview = preview;
    update();
}

void PhotoCanvas::setLayerPainter(LayerPainter painter)
{
    m_layers = std::move(painter);
    update();
}

void PhotoCanvas::setPaper(const QColor& paper)
{
    m_paper = paper;
    update();
}

void PhotoCanvas::setTool(CanvasTool* tool)
{
    if (m_tool == tool)
        return;
    // A tool in the middle of a drag must hear of its end before it is replaced. Clearing m_drag
    // then keeps the rest of that drag from reaching the new tool, which never saw the press.
    if (m_tool && m_drag == Drag::tool)
        m_tool->cancel(*this);
    m_drag = Drag::none;
    m_tool = tool;
    unsetCursor();
    update();
}

void PhotoCanvas::setView(const ViewTransform& view)
{
    changeView(view.clamped(m_display, size()), false);
}

void PhotoCanvas::fitToView()
{
    changeView(ViewTransform::fitted(m_display, size()), true);
}

void PhotoCanvas::showActualSize()
{
    changeView(m_view.actualSize(m_display, size()), false);
}

void PhotoCanvas::zoomAt(const QPointF& anchor, double factor)
{
    changeView(m_view.zoomedAt(anchor, factor, m_display, size()), false);
}

QPointF PhotoCanvas::viewToSource(const QPointF& view) const
{
    // The steps are undone in reverse order: first the view, then the source transform.
    return m_sourceToDisplay.inverted().map(viewToDisplay(view));
}

QPointF PhotoCanvas::sourceToView(const QPointF& source) const
{
    return displayToView(m_sourceToDisplay.map(source));
}

double PhotoCanvas::sourceScale() const
{
    // A flip or quarter turn keeps lengths: the scale is that of any axis.
    const QTransform& t = m_sourceToDisplay;
    // This is the length of the mapped x axis. After a quarter turn m11 is 0 and m12 is 1 or -1,
    // so m11 alone would give 0 where the hypotenuse gives 1.
    return m_view.scale * std::hypot(t.m11(), t.m12());
}

int PhotoCanvas::wantedPreviewWidth() const
{
    // Counted in device pixels and capped at the display width. A picture 4000 wide at scale 0.25
    // on a screen of ratio 2 wants 2000; at scale 3 it still wants 4000.
    const double pixels = m_display.width() * m_view.scale * devicePixelRatioF();
    return std::max(1, static_cast<int>(std::ceil(std::min(pixels, m_display.width()))));
}

void PhotoCanvas::changeView(const ViewTransform& view, bool fitted)
{
    m_fitted = fitted;
    // An equal view can still need another preview, for instance after the picture or the screen's
    // pixel ratio changed, so the question is asked before returning.
    if (view == m_view) {
        askForPreview();
        return;
    }
    m_view = view;
    update();
    Q_EMIT viewChanged();
    askForPreview();
}

void PhotoCanvas::askForPreview()
{
    if (m_display.isEmpty())
        return;
    // For a wanted width of 1000, previews from 900 to 4000 are kept. A missing preview counts as
    // 0 and is always requested, since the wanted width is at least 1.
    const int wanted = wantedPreviewWidth();
    const int have = m_preview.isNull() ? 0 : m_preview.width();
    // A preview a little short is still sharp enough; one four times too big
    // costs every later re-render, so it is replaced by a smaller one too.
    if (have < wanted * 0.9 || have > wanted * 4)
        Q_EMIT previewWanted(wanted);
}

void PhotoCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look::canvasColour());
    if (m_display.isEmpty())
        return;
    const QRectF picture = m_view.pictureRect(m_display);
    // The paper lies under the preview, so it shows through transparent parts and while no preview
    // has been set.
    painter.fillRect(picture, m_paper);
    if (!m_preview.isNull()) {
        // From double size upwards smoothing is off, so single preview pixels stay visible as
        // sharp blocks.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_view.scale < 2.0);
        painter.drawImage(picture, m_preview);
    }
    if (m_layers) {
        // Saving and restoring keeps the clip and the layer painter's settings away from the tool,
        // whose overlay may reach beyond the picture.
        painter.save();
        painter.setClipRect(picture);
        painter.setRenderHint(QPainter::Antialiasing);
        m_layers(painter, m_view.matrix());
        painter.restore();
    }
    if (m_tool) {
        painter.setRenderHint(QPainter::Antialiasing);
        m_tool->paintOver(*this, painter);
    }
}

void PhotoCanvas::resizeEvent(QResizeEvent*)
{
    if (m_fitted)
        changeView(ViewTransform::fitted(m_display, size()), true);
    else
        changeView(m_view.clamped(m_display, size()), false);
}

void PhotoCanvas::wheelEvent(QWheelEvent* event)
{
    const QPoint steps = event->angleDelta();
    if (steps.y() == 0) {
        event->ignore();
        return;
    }
    // With a power, steps multiply: two half notches of 60 zoom as far as one of 120, and a notch
    // back cancels a notch forward unless a limit intervenes.
    zoomAt(event->position(), std::pow(kWheelBase, steps.y()));
    event->accept();
}

void PhotoCanvas::mousePressEvent(QMouseEvent* event)
{
    pointerPress(event->position(), event->button(), event->modifiers());
}

void PhotoCanvas::mouseMoveEvent(QMouseEvent* event)
{
    pointerMove(event->position());
}

void PhotoCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    pointerRelease(event->position());
}

void PhotoCanvas::pointerPress(const QPointF& at, Qt::MouseButton button,
                               Qt::KeyboardModifiers modifiers)
{
    setFocus(Qt::MouseFocusReason);
    m_last = at;
    // The tool is offered the left button first, and a press it declines falls through to panning.
    // The middle button pans whatever the tool.
    if (button == Qt::LeftButton && m_tool && m_tool->press(*this, at, modifiers)) {
        m_drag = Drag::tool;
        update();
        return;
    }
    if (button == Qt::LeftButton || button == Qt::MiddleButton) {
        m_drag = Drag::pan;
        setCursor(Qt::ClosedHandCursor);
    }
}

void PhotoCanvas::pointerMove(const QPointF& at)
{
    switch (m_drag) {
    case Drag::tool:
        m_tool->move(*this, at);
        update();
        break;
    case Drag::pan:
        // The pan is relative to the previous event, which is why m_last is updated only after the
        // switch.
        changeView(m_view.panned(at - m_last, m_display, size()), false);
        break;
    case Drag::none:
        setCursor(m_tool ? m_tool->hover(*this, at) : Qt::OpenHandCursor);
        break;
    }
    m_last = at;
}

void PhotoCanvas::pointerRelease(const QPointF& at)
{
    // The drag is cleared before the tool is told, so a tool change made during release() does not
    // cancel the stroke being finished.
    const Drag drag = m_drag;
    m_drag = Drag::none;
    if (drag == Drag::tool && m_tool) {
        m_tool->release(*this, at);
        update();
    }
    if (drag == Drag::pan)
        setCursor(m_tool ? m_tool->hover(*this, at) : Qt::OpenHandCursor);
}

void PhotoCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // If the tool takes the double click, m_drag stays at none and the release that follows does
    // nothing.
    if (event->button() == Qt::LeftButton && m_tool &&
        m_tool->doubleClick(*this, event->position()))
        return;
    // Anything else treats it as a second press.
    mousePressEvent(event);
}

bool PhotoCanvas::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a change relative to the last event, so 0.1 means a factor of
            // 1.1.
            zoomAt(gesture->position(), 1.0 + gesture->value());
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            if (m_fitted)
                showActualSize();
            else
                fitToView();
            return true;
        }
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (touch(static_cast<QTouchEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool PhotoCanvas::touch(QTouchEvent* event)
{
    // Touches are taken whole: a widget that lets the first finger go by
    // never hears of the second, and a pinch often starts one finger first.
    const auto& points = event->points();
    const bool ending = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
    if (points.size() >= 2 && !ending) {
        const QPointF a = points[0].position();
        const QPointF b = points[1].position();
        const QPointF centre = (a + b) / 2;
        const double span = distance(a, b);
        // The first event with two fingers only records distance and centre. Later ones zoom about
        // the previous centre, by 1.5 when the span grows from 100 to 150, then pan by how far the
        // centre moved. A span of zero is skipped, as it gives no usable ratio.
        if (!m_pinching) {
            m_pinching = true;
            // The first finger's stroke or drag is dropped: it was the start of a pinch.
            if (m_drag == Drag::tool && m_tool)
                m_tool->cancel(*this);
            m_drag = Drag::none;
            update();
        } else if (m_pinchDistance > 0 && span > 0) {
            ViewTransform next =
                m_view.zoomedAt(m_pinchCentre, span / m_pinchDistance, m_display, size());
            next = next.panned(centre - m_pinchCentre, m_display, size());
            changeView(next, false);
        }
        m_pinchDistance = span;
        m_pinchCentre = centre;
    } else if (!points.isEmpty() && !m_pinching) {
        // One finger works as the mouse's left button: tools, then panning.
        const QPointF at = points.first().position();
        if (event->type() == QEvent::TouchBegin)
            pointerPress(at, Qt::LeftButton, event->modifiers());
        else if (ending)
            pointerRelease(at);
        else
            pointerMove(at);
    }
    // The flag lasts until the whole touch sequence ends, so a finger left down after a pinch
    // neither draws nor pans.
    if (ending)
        m_pinching = false;
    event->accept();
    return true;
}

} // namespace image_editor
