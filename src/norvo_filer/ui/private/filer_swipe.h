#pragma once

#include <optional>

#include <QColor>
#include <QPointF>
#include <QString>

namespace norvo {

struct ColorScheme;

/** @brief What a finished drag of the filer's card means. */
enum class SwipeDecision { deleteItem, file, leave, undo, springBack };

/** @brief The decision a drag in progress would make, as the card shows it. */
struct SwipeHint
{
    QColor colour;
    QString icon; // a symbol name of the icon font
    QString label;
    // The pill's icon and label: white on the light theme's deep colours, the
    // role's dark on-colour on the dark theme's pale ones, where white would
    // hardly read.
    QColor ink;

    bool operator==(const SwipeHint&) const = default;
};

/**
 * @brief The card's swipe rules: a drag of at least 110 decides, and the
 * hint shows from half that, so the user sees what letting go will do
 * before it happens.
 */
class FilerSwipe
{
public:
    static constexpr qreal kDecide = 110;
    static constexpr qreal kHint = 55;
    // A drag of 1200 would turn the card half round; 120 turns it 18 degrees.
    static constexpr qreal kTurnSpan = 1200;

    // Horizontal swipes win only while they are wider than tall, so a
    // diagonal drag decides by its longer side.
    static SwipeDecision decisionOf(QPointF drag);
    // `canUndo`: there is a decision to take back; a downward drag hints
    // nothing without one, since letting go would only reset the card.
    static std::optional<SwipeHint> hintOf(QPointF drag, bool canUndo, const ColorScheme& scheme);
    // Radians, clockwise when dragged right.
    static qreal turnOf(QPointF drag);
};

} // namespace norvo
