#pragma once

#include <optional>
#include <vector>

#include <QtGlobal>

namespace norvo {

/**
 * @brief How the app bar's actions share its width: which stay on the bar,
 * which go into the "More" menu, and where the "More" button stands.
 *
 * Values in, values out, so the rule is tested without a window.
 */
class BarFit
{
public:
    enum class Kind {
        control,   // an icon button, a confirm button: never moves into the menu
        spacer,    // a fixed-width gap: never moves either
        barAction, // icon + label: may move into the menu
    };

    struct Slot
    {
        Kind kind = Kind::control;
        // Only spacers carry a width; one without a width takes no room.
        std::optional<qreal> spacerWidth;
    };

    /** Marks the "More" button's place in `row`. */
    static constexpr int kMore = -1;

    struct Result
    {
        // Indices into the actions, in bar order, with kMore where "More" stands.
        std::vector<int> row;
        // Indices of the actions in the menu, in their order.
        std::vector<int> menu;
        friend bool operator==(const Result&, const Result&) = default;
    };

    // What the bar keeps for itself before any action: the back and forward
    // buttons, the extra leading button, the least room a middle control
    // needs, and the bar's end padding.
    static constexpr qreal kNavigation = 96;
    static constexpr qreal kLeading = 48;
    static constexpr qreal kMiddle = 72;
    static constexpr qreal kEndPadding = 8;
    static constexpr qreal kButton = 48;

    /** A spacer's own width (0 without one); every other control counts as a 48-wide button. */
    static qreal widthOf(const Slot& slot);

    /** Where the bar's own "Show hints" action goes: right after the last bar action, else last. */
    static int hintsPosition(const std::vector<Slot>& actions);

    /** Room left for actions on a bar `width` wide; NaN or infinite widths stay as they are. */
    static qreal available(qreal width, bool hasLeading, bool hasMiddle);

    /**
     * Fits `actions` on a bar `width` wide. When they do not fit, bar actions
     * move into the menu from the first one that no longer finds room, so the
     * menu always takes a tail of them; "More" stands where the last moved
     * action used to be. A width that is not a number never fits.
     */
    static Result fit(const std::vector<Slot>& actions, qreal width, bool hasLeading,
                      bool hasMiddle);
};

} // namespace norvo
