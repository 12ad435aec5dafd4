/*
 * Draws a scrollbar as a faint rounded track with a stronger thumb and handles the mouse itself.
 * Painting and hit testing share trackRect and thumbRect, so what is drawn is what can be grabbed.
 * Dragging turns a thumb position back into a value through valueAt, the inverse of thumbRect.
 * m_grab links press, move and release: it is the pointer's distance from the thumb's start, and a
 * negative value means no drag.
 */
#include "norvo_ui/controls/always_scrollbar.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace norvo {

namespace {
constexpr int kMinimumThumb = 24;
}

AlwaysScrollbar::AlwaysScrollbar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
    // The track is translucent, so Qt has to paint what lies behind the bar before paintEvent
    // runs.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

QSize AlwaysScrollbar::sizeHint() const
{
    return orientation() == Qt::Vertical ? QSize(kVerticalRoom, 64) : QSize(64, kHorizontalRoom);
}

QSize AlwaysScrollbar::minimumSizeHint() const
{
    // The shortest length still holds the gap at each end and a thumb of minimum size.
    return orientation() == Qt::Vertical ? QSize(kVerticalRoom, 2 * kEndGap + kMinimumThumb)
                                         : QSize(2 * kEndGap + kMinimumThumb, kHorizontalRoom);
}

QRect AlwaysScrollbar::trackRect() const
{
    // Flush with the outer edge, as thick as the bar, short of each end by the gap.
    if (orientation() == Qt::Vertical)
        return QRect(width() - kVerticalThickness, kEndGap, kVerticalThickness,
                     std::max(0, height() - 2 * kEndGap));
    return QRect(kEndGap, height() - kHorizontalThickness, std::max(0, width() - 2 * kEndGap),
                 kHorizontalThickness);
}

// The thumb's share of the track is the page's share of the whole content. For a range of 0 to
// 300, a page of 100 and a track of 200, the thumb is 200 * 100 / 400 = 50 long, and value 150
// starts it at 150 * 150 / 300 = 75.
QRect AlwaysScrollbar::thumbRect() const
{
    const QRect track = trackRect();
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? track.height() : track.width();
    // Worked out in 64 bits, as the difference of two int limits and the products below can exceed
    // an int.
    const qint64 range = qint64(maximum()) - minimum();
    // With nothing to scroll the thumb fills the track; returning here also keeps the division by
    // range below from dividing by zero.
    if (range <= 0 || length <= 0)
        return track;
    const qint64 total = range + pageStep();
    // The lower bound shrinks with a track shorter than 24, because std::clamp requires its lower
    // bound not to exceed the upper.
    const int thumb = std::clamp(int(length * qint64(pageStep()) / std::max<qint64>(1, total)),
                                 std::min(kMinimumThumb, length), length);
    // Only the part of the track not taken by the thumb is travelled, so the maximum value ends
    // the thumb exactly at the track's end.
    const int start = int((length - thumb) * (qint64(value()) - minimum()) / range);
    return vertical ? QRect(track.x(), track.y() + start, track.width(), thumb)
                    : QRect(track.x() + start, track.y(), thumb, track.height());
}

void AlwaysScrollbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor onSurface = palette().color(QPalette::WindowText);
    const qreal radius =
        (orientation() == Qt::Vertical ? kVerticalThickness : kHorizontalThickness) / 2.0;

    QColor track = onSurface;
    track.setAlphaF(0.06);
    painter.setBrush(track);
    painter.drawRoundedRect(trackRect(), radius, radius);

    // Without a range only the track is drawn, which keeps the bar visible though there is nothing
    // to drag.
    if (maximum() > minimum()) {
        QColor thumb = onSurface;
        thumb.setAlphaF(0.45);
        painter.setBrush(thumb);
        painter.drawRoundedRect(thumbRect(), radius, radius);
    }
}

// Takes the thumb's wanted start in widget coordinates. With 150 free and a range of 0 to 300, an
// offset of 75 gives value 150; offsets beyond either end are held at the limits.
int AlwaysScrollbar::valueAt(int thumbStart) const
{
    const QRect track = trackRect();
    const QRect thumb = thumbRect();
    const bool vertical = orientation() == Qt::Vertical;
    const int free = vertical ? track.height() - thumb.height() : track.width() - thumb.width();
    // A thumb as long as the track has no room to move, so there is no position to convert.
    if (free <= 0)
        return minimum();
    const int offset = thumbStart - (vertical ? track.y() : track.x());
    return QStyle::sliderValueFromPosition(minimum(), maximum(), std::clamp(offset, 0, free), free);
}

void AlwaysScrollbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || maximum() <= minimum()) {
        // Ignored events go on to the parent widget.
        event->ignore();
        return;
    }
    const bool vertical = orientation() == Qt::Vertical;
    const int at = vertical ? event->position().toPoint().y() : event->position().toPoint().x();
    const QRect thumb = thumbRect();
    const int thumbStart = vertical ? thumb.y() : thumb.x();
    const int thumbLength = vertical ? thumb.height() : thumb.width();
    if (at >= thumbStart && at < thumbStart + thumbLength) {
        // Keeps the grabbed point under the pointer: a thumb starting at 80 and pressed at 92
        // stores 12, so moving to 102 asks for a start of 90 and the thumb does not jump.
        m_grab = at - thumbStart;
        setSliderDown(true);
    } else {
        // A press on the track moves a page towards the pointer.
        triggerAction(at < thumbStart ? SliderPageStepSub : SliderPageStepAdd);
    }
    event->accept();
}

void AlwaysScrollbar::mouseMoveEvent(QMouseEvent* event)
{
    // Moves count only after a press on the thumb; a press on the track pages once and starts no
    // drag.
    if (m_grab < 0) {
        event->ignore();
        return;
    }
    const bool vertical = orientation() == Qt::Vertical;
    const int at = vertical ? event->position().toPoint().y() : event->position().toPoint().x();
    setSliderPosition(valueAt(at - m_grab));
    event->accept();
}

void AlwaysScrollbar::mouseReleaseEvent(QMouseEvent* event)
{
    // A release after a press on the track has no drag to end, so the slider state is left alone.
    if (m_grab >= 0) {
        m_grab = -1;
        setSliderDown(false);
    }
    event->accept();
}

} // namespace norvo
