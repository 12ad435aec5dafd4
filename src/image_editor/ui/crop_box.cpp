/*
 * Works out where the crop box goes when it is dragged or given a new shape, and which part of it
 * lies under the pointer. Nothing is stored between calls: dragged takes the box as it was at the
 * start of the drag plus the whole offset since then, so rounding and clamping do not build up
 * over a long drag. It passes the work to one of three helpers, for moving the box, pulling a
 * corner or pulling an edge. Each of them measures from the side that stays still and limits the
 * result to the room between that side and the bounds.
 */
#include "image_editor/ui/crop_box.h"

#include <algorithm>
#include <cmath>

namespace image_editor::crop_box {

namespace {

bool isCorner(CropGrip grip)
{
    return grip == CropGrip::topLeft || grip == CropGrip::topRight ||
           grip == CropGrip::bottomRight || grip == CropGrip::bottomLeft;
}

// -1 when the grip holds the left (or top) side, +1 the right (or bottom), 0 neither.
int sideX(CropGrip grip)
{
    switch (grip) {
    case CropGrip::topLeft:
    case CropGrip::left:
    case CropGrip::bottomLeft:
        return -1;
    case CropGrip::topRight:
    case CropGrip::right:
    case CropGrip::bottomRight:
        return 1;
    default:
        return 0;
    }
}

// The left and right grips give 0 here, as top and bottom do in sideX; edge relies on this to tell
// which axis it works on.
int sideY(CropGrip grip)
{
    switch (grip) {
    case CropGrip::topLeft:
    case CropGrip::top:
    case CropGrip::topRight:
        return -1;
    case CropGrip::bottomLeft:
    case CropGrip::bottom:
    case CropGrip::bottomRight:
        return 1;
    default:
        return 0;
    }
}

// Room from `anchor` to the bounds' edge in the direction `side`.
double room(double anchor, int side, double low, double high)
{
    // With an anchor at 300 in bounds from 0 to 1000, there is room for 300 on the low side and
    // 700 on the high side.
    return side < 0 ? anchor - low : high - anchor;
}

// Rebuilds the box from its fixed corner, so that corner stays put whatever the size. Both signs
// are expected to be -1 or 1.
QRectF fromAnchor(const QPointF& anchor, int sx, int sy, double width, double height)
{
    const double left = sx < 0 ? anchor.x() - width : anchor.x();
    const double top = sy < 0 ? anchor.y() - height : anchor.y();
    return {left, top, width, height};
}

QRectF moved(const QRectF& start, const QPointF& delta, const QRectF& bounds)
{
    QRectF box = start;
    // Limiting the offset rather than the box keeps the size unchanged. A box from 100 to 300 in
    // bounds from 0 to 1000 can move by -100 to 700. The start box must lie within the bounds, or
    // the clamp's limits would cross.
    const double dx =
        std::clamp(delta.x(), bounds.left() - start.left(), bounds.right() - start.right());
    const double dy =
        std::clamp(delta.y(), bounds.top() - start.top(), bounds.bottom() - start.bottom());
    box.translate(dx, dy);
    return box;
}

QRectF corner(const QRectF& start, CropGrip grip, const QPointF& delta, const QRectF& bounds,
              std::optional<double> ratio)
{
    const int sx = sideX(grip);
    const int sy = sideY(grip);
    // The anchor is the corner opposite the grip and does not move; `held` is the corner under the
    // grip, which follows the pointer.
    const QPointF anchor(sx < 0 ? start.right() : start.left(),
                         sy < 0 ? start.bottom() : start.top());
    const QPointF held(sx < 0 ? start.left() : start.right(),
                       sy < 0 ? start.top() : start.bottom());
    const QPointF to = held + delta;
    const double maxWidth = room(anchor.x(), sx, bounds.left(), bounds.right());
    const double maxHeight = room(anchor.y(), sy, bounds.top(), bounds.bottom());
    // The pointer may cross the anchor: the box then stops at its smallest
    // rather than flipping over, which would lose the anchor the user chose.
    double width = std::max(0.0, (to.x() - anchor.x()) * sx);
    double height = std::max(0.0, (to.y() - anchor.y()) * sy);
    if (!ratio) {
        // The lower limit drops to the room left when that is under the minimum side, because
        // std::clamp needs its low value to be no greater than its high one.
        width = std::clamp(width, std::min(kMinSide, maxWidth), maxWidth);
        height = std::clamp(height, std::min(kMinSide, maxHeight), maxHeight);
        return fromAnchor(anchor, sx, sy, width, height);
    }
    const double r = *ratio;
    // The side that asks for the larger box wins. With a ratio of 2 and a pointer at 100 by 80,
    // the width would only need a height of 50, so the height leads and the box becomes 160 by 80.
    if (width / r > height)
        height = width / r;
    else
        width = height * r;
    // The smallest width for which both sides reach the minimum: a ratio of 4:3 needs 21.33 wide
    // to be 16 high, while 3:4 needs 16 wide and is then 21.33 high.
    const double minWidth = std::max(kMinSide, kMinSide * r);
    if (width < minWidth) {
        width = minWidth;
        height = width / r;
    }
    // The bounds come after the minimum, so they win if the two conflict. Each cut works out the
    // other side again to keep the ratio, and the height cut can only make the width smaller, so
    // the first limit still holds.
    if (width > maxWidth) {
        width = maxWidth;
        height = width / r;
    }
    if (height > maxHeight) {
        height = maxHeight;
        width = height * r;
    }
    return fromAnchor(anchor, sx, sy, width, height);
}

QRectF edge(const QRectF& start, CropGrip grip, const QPointF& delta, const QRectF& bounds,
            std::optional<double> ratio)
{
    QRectF box = start;
    const int sx = sideX(grip);
    const int sy = sideY(grip);
    if (sx != 0) {
        const double anchor = sx < 0 ? start.right() : start.left();
        const double maxWidth = room(anchor, sx, bounds.left(), bounds.right());
        // A left grip grows the box when the offset is negative: a width of 200 dragged by 30
        // becomes 170 from the left and 230 from the right.
        double width = std::clamp((sx < 0 ? start.width() - delta.x() : start.width() + delta.x()),
                                  std::min(kMinSide, maxWidth), maxWidth);
        double height = start.height();
        if (ratio) {
            height = width / *ratio;
            // The height is compared with the whole bounds, not with the room on one side, because
            // the box may slide up or down to fit.
            if (height > bounds.height()) {
                height = bounds.height();
                width = height * *ratio;
            }
            if (height < kMinSide) {
                height = kMinSide;
                width = std::min(maxWidth, height * *ratio);
            }
        }
        // The box keeps the starting middle until it meets the bounds. A height of 160 about a
        // middle of 50 would start at -30, so it is slid down to 0.
        const double top =
            std::clamp(start.center().y() - height / 2, bounds.top(), bounds.bottom() - height);
        box = QRectF(sx < 0 ? anchor - width : anchor, top, width, height);
    } else if (sy != 0) {
        // The same steps with the axes exchanged: the height follows the pointer and the width
        // follows the ratio.
        const double anchor = sy < 0 ? start.bottom() : start.top();
        const double maxHeight = room(anchor, sy, bounds.top(), bounds.bottom());
        double height =
            std::clamp((sy < 0 ? start.height() - delta.y() : start.height() + delta.y()),
                       std::min(kMinSide, maxHeight), maxHeight);
        double width = start.width();
        if (ratio) {
            width = height * *ratio;
            if (width > bounds.width()) {
                width = bounds.width();
                height = width / *ratio;
            }
            if (width < kMinSide) {
                width = kMinSide;
                height = std::min(maxHeight, width / *ratio);
            }
        }
        const double left =
            std::clamp(start.center().x() - width / 2, bounds.left(), bounds.right() - width);
        box = QRectF(left, sy < 0 ? anchor - height : anchor, width, height);
    }
    return box;
}

} // namespace

// The crop editor matches its buttons to this list by position, so the order must be the same on
// every call.
QList<CropAspect> aspects()
{
    return {CropAspect::free, CropAspect::original, CropAspect::square, CropAspect::r4x3,
            CropAspect::r3x4, CropAspect::r16x9,    CropAspect::r9x16};
}

QString label(CropAspect aspect)
{
    switch (aspect) {
    case CropAspect::free:
        return QStringLiteral("Free");
    case CropAspect::original:
        return QStringLiteral("Original");
    case CropAspect::square:
        return QStringLiteral("Square");
    case CropAspect::r4x3:
        return QStringLiteral("4:3");
    case CropAspect::r3x4:
        return QStringLiteral("3:4");
    case CropAspect::r16x9:
        return QStringLiteral("16:9");
    case CropAspect::r9x16:
        return QStringLiteral("9:16");
    }
    return {};
}

std::optional<double> ratio(CropAspect aspect, const QSizeF& picture)
{
    switch (aspect) {
    case CropAspect::free:
        return std::nullopt;
    case CropAspect::original:
        // Without an area there is no shape to hold to, and a height of zero would be divided by;
        // the result is then the same as for free.
        if (picture.isEmpty())
            return std::nullopt;
        return picture.width() / picture.height();
    case CropAspect::square:
        return 1.0;
    case CropAspect::r4x3:
        return 4.0 / 3.0;
    case CropAspect::r3x4:
        return 3.0 / 4.0;
    case CropAspect::r16x9:
        return 16.0 / 9.0;
    case CropAspect::r9x16:
        return 9.0 / 16.0;
    }
    return std::nullopt;
}

CropGrip gripAt(const QRectF& box, const QPointF& point, double reach)
{
    // These four tests measure the distance to endless lines through the sides. A point far below
    // the box can still be near the left one, which is why the range tests below are needed as
    // well.
    const bool nearLeft = std::abs(point.x() - box.left()) <= reach;
    const bool nearRight = std::abs(point.x() - box.right()) <= reach;
    const bool nearTop = std::abs(point.y() - box.top()) <= reach;
    const bool nearBottom = std::abs(point.y() - box.bottom()) <= reach;
    const bool withinX = point.x() >= box.left() - reach && point.x() <= box.right() + reach;
    const bool withinY = point.y() >= box.top() - reach && point.y() <= box.bottom() + reach;
    if (!withinX || !withinY)
        return CropGrip::none;
    // On a box smaller than the reach, several corners match at once and the first in this order
    // is taken, starting with the top left.
    if (nearTop && nearLeft)
        return CropGrip::topLeft;
    if (nearTop && nearRight)
        return CropGrip::topRight;
    if (nearBottom && nearRight)
        return CropGrip::bottomRight;
    if (nearBottom && nearLeft)
        return CropGrip::bottomLeft;
    if (nearTop)
        return CropGrip::top;
    if (nearBottom)
        return CropGrip::bottom;
    if (nearLeft)
        return CropGrip::left;
    if (nearRight)
        return CropGrip::right;
    return box.contains(point) ? CropGrip::inside : CropGrip::none;
}

QRectF fitRatio(const QRectF& box, double ratio, const QRectF& bounds)
{
    // As large as the current box allows in its longer sense, then as large as
    // the picture allows around the same centre.
    double width = box.width();
    // Finds the largest shape inside the current box: 300 by 200 with a ratio of 1 first gives 300
    // by 300, which is too high, and so becomes 200 by 200.
    double height = width / ratio;
    if (height > box.height()) {
        height = box.height();
        width = height * ratio;
    }
    // A result below the minimum is given up and the fit starts again from the full width. A 20 by
    // 20 box at 16:9 would be only 11.25 high; in bounds of 1600 by 1200 it becomes 1600 by 900.
    if (width < kMinSide || height < kMinSide) {
        width = bounds.width();
        height = width / ratio;
    }
    if (width > bounds.width()) {
        width = bounds.width();
        height = width / ratio;
    }
    if (height > bounds.height()) {
        height = bounds.height();
        width = height * ratio;
    }
    // The size already fits the bounds here, so the clamp's limits are in order and the box only
    // slides as far as it must.
    const double left =
        std::clamp(box.center().x() - width / 2, bounds.left(), bounds.right() - width);
    const double top =
        std::clamp(box.center().y() - height / 2, bounds.top(), bounds.bottom() - height);
    return {left, top, width, height};
}

QRectF dragged(const QRectF& start, CropGrip grip, const QPointF& delta, const QRectF& bounds,
               std::optional<double> ratio)
{
    if (grip == CropGrip::none)
        return start;
    if (grip == CropGrip::inside)
        return moved(start, delta, bounds);
    if (isCorner(grip))
        return corner(start, grip, delta, bounds, ratio);
    return edge(start, grip, delta, bounds, ratio);
}

} // namespace image_editor::crop_box
