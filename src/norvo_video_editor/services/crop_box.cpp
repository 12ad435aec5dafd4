/*
 * Finds which part of a crop box the pointer holds and computes the box after a drag. The box is
 * kept in fractions of the picture, while positions and deltas use the same units as size. Both
 * functions are stateless, so the caller keeps the grip and the box.
 */
#include "norvo_video_editor/services/crop_box.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace norvo {

std::optional<CropGrip> CropBox::gripAt(const QRectF& box, QPointF position, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const double left = box.left() * w;
    const double top = box.top() * h;
    const double right = box.right() * w;
    const double bottom = box.bottom() * h;
    const std::array<std::pair<CropGrip, QPointF>, 4> corners{{
        {CropGrip::topLeft, {left, top}},
        {CropGrip::topRight, {right, top}},
        {CropGrip::bottomLeft, {left, bottom}},
        {CropGrip::bottomRight, {right, bottom}},
    }};
    // Corners come before the body, so they win where the two overlap. Between corners in reach,
    // the first listed wins.
    for (const auto& [grip, corner] : corners) {
        const QPointF d = position - corner;
        if (std::hypot(d.x(), d.y()) <= kGripReach)
            return grip;
    }
    const QRectF grown = QRectF(QPointF(left, top), QPointF(right, bottom))
                             .adjusted(-kMoveSlack, -kMoveSlack, kMoveSlack, kMoveSlack);
    if (grown.contains(position))
        return CropGrip::move;
    return std::nullopt;
}

QRectF CropBox::dragged(const QRectF& box, CropGrip grip, QPointF delta, QSizeF size)
{
    // Avoids dividing by zero before the picture has a size.
    if (size.width() <= 0 || size.height() <= 0)
        return box;
    const double u = delta.x() / size.width();
    const double v = delta.y() / size.height();
    double left = box.left();
    double top = box.top();
    double right = box.right();
    double bottom = box.bottom();
    // Each edge stops kMinSize short of its opposite. The incoming box must already lie in 0..1
    // and be at least that large, since std::clamp needs ordered bounds.
    const auto moveLeft = [&] { left = std::clamp(left + u, 0.0, right - kMinSize); };
    const auto moveRight = [&] { right = std::clamp(right + u, left + kMinSize, 1.0); };
    const auto moveTop = [&] { top = std::clamp(top + v, 0.0, bottom - kMinSize); };
    const auto moveBottom = [&] { bottom = std::clamp(bottom + v, top + kMinSize, 1.0); };
    switch (grip) {
    case CropGrip::move: {
        const double width = right - left;
        const double height = bottom - top;
        // Limits the position, not the edges, so the size is kept: a box 0.3 wide at 0.6, moved by
        // 0.2, stops at 0.7.
        left = std::clamp(left + u, 0.0, 1 - width);
        top = std::clamp(top + v, 0.0, 1 - height);
        right = left + width;
        bottom = top + height;
        break;
    }
    case CropGrip::topLeft:
        moveLeft();
        moveTop();
        break;
    case CropGrip::topRight:
        moveRight();
        moveTop();
        break;
    case CropGrip::bottomLeft:
        moveLeft();
        moveBottom();
        break;
    case CropGrip::bottomRight:
        moveRight();
        moveBottom();
        break;
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace norvo
