/*
 * Maps the offset of a dragged card to a decision, a hint to show during the drag, and a turning
 * angle. All three are computed from the offset alone, with no state kept between calls.
 */
#include "norvo_files/ui/private/filer_swipe.h"

#include <cmath>
#include <numbers>

#include <QCoreApplication>

#include "norvo_ui/theme/color_scheme.h"

namespace norvo {

namespace {

// The context must stay the same as in the translation files; without a match the source text is
// returned.
QString text(const char* source)
{
    return QCoreApplication::translate("PhotoFilerPage", source);
}

} // namespace

SwipeDecision FilerSwipe::decisionOf(QPointF drag)
{
    const qreal dx = drag.x();
    const qreal dy = drag.y();
    // Sideways wins only when strictly larger, so an exact diagonal counts as vertical: with k =
    // kDecide, (-2k, k) deletes but (-2k, -2k) leaves.
    const bool wide = std::abs(dx) > std::abs(dy);
    if (dx <= -kDecide && wide)
        return SwipeDecision::deleteItem;
    if (dx >= kDecide && wide)
        return SwipeDecision::file;
    if (dy <= -kDecide)
        return SwipeDecision::leave;
    if (dy >= kDecide)
        return SwipeDecision::undo;
    return SwipeDecision::springBack;
}

std::optional<SwipeHint> FilerSwipe::hintOf(QPointF drag, bool canUndo, const ColorScheme& scheme)
{
    const qreal dx = drag.x();
    const qreal dy = drag.y();
    const bool wide = std::abs(dx) > std::abs(dy);
    if (dx <= -kHint && wide)
        return SwipeHint{scheme.error, QStringLiteral("delete"), text("Delete")};
    if (dx >= kHint && wide)
        return SwipeHint{scheme.primary, QStringLiteral("task_alt"), text("File")};
    if (dy <= -kHint) {
        const QColor colour = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
        return SwipeHint{colour, QStringLiteral("inbox"), text("Leave unfiled")};
    }
    // Without something to undo, a downward drag shows no hint.
    if (dy >= kHint && canUndo)
        return SwipeHint{scheme.secondary, QStringLiteral("undo"), text("Undo")};
    return std::nullopt;
}

// The sign follows the drag; a drag of half kTurnSpan gives pi / 2.
qreal FilerSwipe::turnOf(QPointF drag)
{
    return drag.x() / kTurnSpan * std::numbers::pi;
}

} // namespace norvo
