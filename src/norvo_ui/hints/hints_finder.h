#pragma once

#include <optional>
#include <vector>

#include "norvo_ui/hints/hint.h"

class QWidget;

namespace norvo {

/**
 * @brief Collects the hints of a page: the tooltips of the controls the user
 * can see right now. Nothing is registered; a control gives a hint by having
 * a tooltip and being in view.
 */
class HintsFinder
{
public:
    // Hints of the same text whose centres are closer than this are one
    // control seen twice (a button and its inner label, say).
    static constexpr qreal kSameSpot = 4;
    // Centres closer than this vertically are read as one row.
    static constexpr qreal kRowTolerance = 8;
    static constexpr int kSamplesNeeded = 6;

    /**
     * The hints of the page holding `context` (the whole window when it is on
     * no page), in the window's coordinates, in reading order.
     */
    static std::vector<Hint> find(const QWidget* context);

    /** The hint `control` gives, or none when it has no text or cannot be seen. */
    static std::optional<Hint> hintOf(const QWidget* control);

    /** Whether at least 6 of 9 points spread over `rect` (window coordinates) reach `control`. */
    static bool onTop(const QWidget* control, const QRect& rect);

    /** Appends `hint` unless one of the same text sits less than 4 away. */
    static void addUnlessSeen(std::vector<Hint>& hints, const Hint& hint);

    /** Top to bottom in rows 8 pixels tall, left to right within a row. */
    static std::vector<Hint> inReadingOrder(std::vector<Hint> hints);
};

} // namespace norvo
