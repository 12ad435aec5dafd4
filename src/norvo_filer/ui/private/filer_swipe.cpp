/*
 * Maps a card's drag offset to a decision, a preview and a turn angle, with no state kept between
 * calls. The decision and the hint test the directions in the same order, with 110 and 55 as
 * thresholds, so a change to the order in one needs the same change in the other or the card would
 * announce something else than it does.
 */
#include "norvo_filer/ui/private/filer_swipe.h"

#include <cmath>
#include <numbers>

#include <QCoreApplication>

#include "norvo_ui/theme/color_scheme.h"

namespace norvo {

namespace {

QString text(const char* source)
{
    return QCoreApplication::translate("PhotoFilerPage", source);
}

QColor inkOn(const ColorScheme& scheme, const QColor& onColour)
{
    return scheme.brightness == Brightness::dark && onColour.isValid() ? onColour
                                                                       : QColor(Qt::white);
}

} // namespace

SwipeDecision FilerSwipe::decisionOf(QPointF drag)
{
    const qreal dx = drag.x();
    const qreal dy = drag.y();
    // A tie counts as vertical: (120, -120) is leave, (121, -120) is file. When wide holds but dx
    // falls short of 110, dy is shorter still, so the vertical tests below need no check of their
    // own.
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
        return SwipeHint{scheme.error, QStringLiteral("delete"), text("Delete"),
                         inkOn(scheme, scheme.onError)};
    if (dx >= kHint && wide)
        return SwipeHint{scheme.primary, QStringLiteral("task_alt"), text("File"),
                         inkOn(scheme, scheme.onPrimary)};
    if (dy <= -kHint) {
        // Fill and ink must come from the same role, so one flag picks both.
        const bool tertiary = scheme.tertiary.isValid();
        return SwipeHint{tertiary ? scheme.tertiary : scheme.secondary, QStringLiteral("inbox"),
                         text("Leave unfiled"),
                         inkOn(scheme, tertiary ? scheme.onTertiary : scheme.onSecondary)};
    }
    if (dy >= kHint && canUndo)
        return SwipeHint{scheme.secondary, QStringLiteral("undo"), text("Undo"),
                         inkOn(scheme, scheme.onSecondary)};
    return std::nullopt;
}

qreal FilerSwipe::turnOf(QPointF drag)
{
    return drag.x() / kTurnSpan * std::numbers::pi;
}

} // namespace norvo
