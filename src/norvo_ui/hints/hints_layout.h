#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "norvo_ui/hints/hint.h"

namespace norvo {

/**
 * @brief Where the bubbles of the hints overlay go: beside their controls,
 * clear of each other, shrinking the text in steps when space is short, and
 * a numbered box for what still finds no place.
 *
 * Values in, values out: text measuring comes in as functions, so the rule
 * is tested with made-up sizes and no window.
 */
class HintsLayout
{
public:
    enum class Side { above, below, left, right };

    struct Measure
    {
        // The whole bubble (text plus 12 each side, 6 above and below) for a
        // message at a font size, no wider than `maxWidth`.
        std::function<QSizeF(const QString& message, qreal fontPx, qreal maxWidth)> bubble;
        // The height of one line of the leftover box at a font size.
        std::function<qreal(qreal fontPx)> listLine;
    };

    struct Input
    {
        QSizeF size;
        qreal topInset = 0;
        qreal bottomInset = 0;
        qreal bubbleFontPx = 16;
        qreal listFontPx = 14;
    };

    struct Placed
    {
        std::optional<QRectF> bubble; // none: the hint is a leftover
        QRectF target;
        Side side = Side::above;
        friend bool operator==(const Placed&, const Placed&) = default;
    };

    struct Result
    {
        std::vector<Placed> placed; // one per hint, in hint order
        std::optional<QRectF> box;  // the leftover box
        int listed = 0;             // leftovers the box lists by number; it counts the rest
        qreal scale = 1.0;
        qreal bubbleFontPx = 16;
        qreal listFontPx = 14;

        /** Indices of the hints without a bubble, in hint order. */
        std::vector<int> leftovers() const;
    };

    struct Candidate
    {
        QRectF rect;
        Side side = Side::above;
        qreal cost = 0;
        friend bool operator==(const Candidate&, const Candidate&) = default;
    };

    static constexpr qreal kScales[] = {1.0, 0.9, 0.8, 0.7};
    // The list text stops shrinking here: the box must stay readable.
    static constexpr qreal kListMinScale = 0.85;
    static constexpr qreal kMaxBubbleWidth = 260;
    static constexpr qreal kGap = 10;    // between a target and its bubble
    static constexpr qreal kRingGap = 4; // between rings of candidates
    static constexpr qreal kEdge = 8;    // bubbles keep this clear of the sides
    static constexpr qreal kClosePillRoom = 64;
    static constexpr qreal kGoodEnough = 0.05; // a score below this ends the search
    // What each crossing adds to a score: a pointer through a bubble, or
    // across another pointer, reads as pointing at the wrong control.
    static constexpr qreal kCrossing = 3.0;
    static constexpr int kRings = 4;
    static constexpr int kBoxLines = 8;
    static constexpr qreal kMaxBoxWidth = 420;
    static constexpr qreal kBadge = 20;

    /** Tries the scales in turn and keeps the layout with the fewest leftovers. */
    static Result layoutAll(const std::vector<Hint>& hints, const Input& input,
                            const Measure& measure);

    /** One pass at the font sizes in `input`. */
    static Result layout(const std::vector<Hint>& hints, const Input& input,
                         const Measure& measure);

    /** Every place tried for a `bubble`-sized bubble of `target`, in the order tried. */
    static std::vector<Candidate> candidates(const QRectF& target, const QSizeF& bubble,
                                             const Input& input);

    /** The candidate that wins against the bubbles placed so far and the other targets, or none.
     *  `placed` (the placed bubbles with their targets and sides) makes a
     *  candidate whose pointer would cross a bubble or pointer dearer. */
    static std::optional<Candidate> choose(const std::vector<Candidate>& candidates,
                                           const QRectF& ownTarget,
                                           const std::vector<QRectF>& otherTargets,
                                           const std::vector<QRectF>& placedBubbles,
                                           const std::vector<Placed>& placed = {});

    /** How many crossings a bubble at `candidate` for `target` would add to `placed`. */
    static int crossings(const Placed& candidate, const std::vector<Placed>& placed);

    /** The numbered badge on a target's top-right corner, kept inside the view. */
    static QRectF badgeRect(const QRectF& target, const QSizeF& view);

    /**
     * The leftover box's lines: "n · message" for the first eight (fewer when
     * the view is too short for them), then "and k more".
     */
    static QStringList boxLines(const std::vector<Hint>& hints, const Result& layout);

    /** Where the pointer of a bubble runs: from the bubble's edge to the target's outline. */
    static std::pair<QPointF, QPointF> pointer(const Placed& placed);
};

} // namespace norvo
