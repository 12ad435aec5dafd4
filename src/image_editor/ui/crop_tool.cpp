/*
 * Lets the user drag a box over the picture and draws it with its grips. A press picks a grip and
 * remembers the starting box and point, each move works out the box anew from that start, and the
 * release reports the result if the box changed. The box is kept in display pixels and turned into
 * view pixels for hit testing and painting, so what is drawn and what can be grabbed agree at each
 * zoom.
 */
#include "image_editor/ui/crop_tool.h"

#include <QPainter>
#include <QPainterPath>

#include "image_editor/ui/editor_look.h"
#include "image_editor/ui/photo_canvas.h"

namespace image_editor {

namespace {

constexpr double kCornerArm = 20;
constexpr double kEdgeBar = 24;
constexpr double kGripPen = 4;

Qt::CursorShape cursorFor(CropGrip grip)
{
    switch (grip) {
    case CropGrip::topLeft:
    case CropGrip::bottomRight:
        return Qt::SizeFDiagCursor;
    case CropGrip::topRight:
    case CropGrip::bottomLeft:
        return Qt::SizeBDiagCursor;
    case CropGrip::top:
    case CropGrip::bottom:
        return Qt::SizeVerCursor;
    case CropGrip::left:
    case CropGrip::right:
        return Qt::SizeHorCursor;
    case CropGrip::inside:
        return Qt::SizeAllCursor;
    case CropGrip::none:
        break;
    }
    return Qt::OpenHandCursor;
}

} // namespace

CropTool::CropTool(std::function<void(const QRectF& box)> committed)
    : m_committed(std::move(committed))
{
}

// Mapping two opposite corners is enough because the box stays upright in the view.
QRectF CropTool::viewBox(const PhotoCanvas& canvas) const
{
    return QRectF(canvas.displayToView(m_box.topLeft()), canvas.displayToView(m_box.bottomRight()));
}

bool CropTool::press(PhotoCanvas& canvas, const QPointF& at, Qt::KeyboardModifiers)
{
    // The reach is in view pixels, so a grip is as easy to take on a small zoomed-out picture as
    // on a large one.
    m_grip = crop_box::gripAt(viewBox(canvas), at, kReach);
    if (m_grip == CropGrip::none)
        return false;
    m_startBox = m_box;
    m_startAt = at;
    return true;
}

void CropTool::move(PhotoCanvas& canvas, const QPointF& at)
{
    if (m_grip == CropGrip::none)
        return;
    // The pointer moves in view pixels and the box lives in display pixels: at scale 0.5 a move of
    // 30 becomes 60. Working from the starting box keeps limits met on the way from adding up over
    // many moves.
    const QPointF delta = (at - m_startAt) / canvas.view().scale;
    m_box = crop_box::dragged(m_startBox, m_grip, delta, m_bounds, m_ratio);
}

void CropTool::release(PhotoCanvas& canvas, const QPointF& at)
{
    move(canvas, at);
    const bool moved = m_box != m_startBox;
    // The grip is let go before the callback, so isDragging() is already false when the listener
    // runs.
    m_grip = CropGrip::none;
    if (moved && m_committed)
        m_committed(m_box);
}

Qt::CursorShape CropTool::hover(PhotoCanvas& canvas, const QPointF& at)
{
    return cursorFor(crop_box::gripAt(viewBox(canvas), at, kReach));
}

void CropTool::cancel(PhotoCanvas&)
{
    // Puts back the box from before the press without telling the listener.
    if (m_grip != CropGrip::none)
        m_box = m_startBox;
    m_grip = CropGrip::none;
}

void CropTool::paintOver(PhotoCanvas& canvas, QPainter& painter)
{
    const QRectF box = viewBox(canvas);
    const QRectF picture = canvas.view().pictureRect(canvas.displaySize());
    QPainterPath outside;
    outside.addRect(picture);
    QPainterPath inside;
    inside.addRect(box);
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 140));

    // Thirds while the box is held: the lines photographers frame by.
    painter.setPen(QPen(QColor(255, 255, 255, isDragging() ? 150 : 70), 1));
    // A box from 100 with width 300 gets its upright lines at 200 and 300.
    for (int i = 1; i < 3; ++i) {
        const double x = box.left() + box.width() * i / 3;
        const double y = box.top() + box.height() * i / 3;
        painter.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
        painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }
    painter.setPen(QPen(look::overlayInk(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);

    // Grips: an L at each corner, a bar in the middle of each edge.
    QPen grip(look::overlayInk(), kGripPen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPen halo(look::overlayHalo(), kGripPen + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Capped at a third of the shorter side, arms and bars cannot overlap: a box 45 wide gives
    // arms and bars of 15 each.
    const double arm = std::min({kCornerArm, box.width() / 3, box.height() / 3});
    const double bar = std::min({kEdgeBar, box.width() / 3, box.height() / 3});
    QPainterPath grips;
    const QPointF corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    // These offsets follow the order of the corners above and point into the box; at the top right
    // the arms run left and down.
    const QPointF towardsX[] = {{arm, 0}, {-arm, 0}, {-arm, 0}, {arm, 0}};
    const QPointF towardsY[] = {{0, arm}, {0, arm}, {0, -arm}, {0, -arm}};
    for (int i = 0; i < 4; ++i) {
        grips.moveTo(corners[i] + towardsX[i]);
        grips.lineTo(corners[i]);
        grips.lineTo(corners[i] + towardsY[i]);
    }
    const QPointF c = box.center();
    grips.moveTo(c.x() - bar / 2, box.top());
    grips.lineTo(c.x() + bar / 2, box.top());
    grips.moveTo(c.x() - bar / 2, box.bottom());
    grips.lineTo(c.x() + bar / 2, box.bottom());
    grips.moveTo(box.left(), c.y() - bar / 2);
    grips.lineTo(box.left(), c.y() + bar / 2);
    grips.moveTo(box.right(), c.y() - bar / 2);
    grips.lineTo(box.right(), c.y() + bar / 2);
    // The wider halo goes first, leaving one pixel of it visible on each side of the grip.
    painter.strokePath(grips, halo);
    painter.strokePath(grips, grip);
}

} // namespace image_editor
