/*
 * Places a bubble for each hint in the order given, then gathers the hints that found no place
 * into a box above the close pill. layoutAll runs layout at falling font scales until one leaves
 * nothing over. Within layout, candidates proposes rectangles with a cost, choose scores them, and
 * crossings feeds that score; the box comes last because it can take bubbles away again.
 * Placements are tied to hints by index, so the hints must keep their order between layoutAll and
 * boxLines.
 */
#include "norvo_ui/hints/hints_layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QLineF>

namespace norvo {

namespace {

// Rectangles that merely share an edge have no valid intersection and count as clear of each
// other.
qreal overlapArea(const QRectF& a, const QRectF& b)
{
    const QRectF cut = a.intersected(b);
    return cut.isValid() ? cut.width() * cut.height() : 0.0;
}

// Whether the segment runs through the inside of the rectangle; touching an
// edge, as a pointer leaving its own bubble does, is not crossing it.
bool runsThrough(const std::pair<QPointF, QPointF>& segment, const QRectF& rect)
{
    // A pointer starts 1 inside its bubble's edge, so an inset of 1.5 keeps that start outside. A
    // rectangle 3 or less across has no inside left.
    const QRectF inside = rect.adjusted(1.5, 1.5, -1.5, -1.5);
    if (!inside.isValid())
        return false;
    const QLineF line(segment.first, segment.second);
    // A segment lying wholly inside meets none of the four edges, so its ends are tested first.
    if (inside.contains(line.p1()) || inside.contains(line.p2()))
        return true;
    const QLineF edges[] = {{inside.topLeft(), inside.topRight()},
                            {inside.topRight(), inside.bottomRight()},
                            {inside.bottomRight(), inside.bottomLeft()},
                            {inside.bottomLeft(), inside.topLeft()}};
    return std::any_of(std::begin(edges), std::end(edges), [&](const QLineF& edge) {
        return line.intersects(edge, nullptr) == QLineF::BoundedIntersection;
    });
}

qreal bottomLimit(const HintsLayout::Input& input)
{
    // A view 800 high with no bottom inset gives 736; bubbles must end at or above it.
    return input.size.height() - input.bottomInset - HintsLayout::kClosePillRoom;
}

qreal topLimit(const HintsLayout::Input& input)
{
    return input.topInset + 4;
}

} // namespace

std::vector<int> HintsLayout::Result::leftovers() const
{
    std::vector<int> result;
    for (int i = 0; i < static_cast<int>(placed.size()); ++i) {
        if (!placed[i].bubble)
            result.push_back(i);
    }
    return result;
}

std::vector<HintsLayout::Candidate>
HintsLayout::candidates(const QRectF& target, const QSizeF& bubble, const Input& input)
{
    const qreal W = input.size.width();
    const qreal w = bubble.width();
    const qreal h = bubble.height();
    const qreal top = topLimit(input);
    const qreal bottom = bottomLimit(input);

    // The left edge that centres the bubble on its target. The other columns lie half a bubble
    // plus 8 apart, nearest first: a 100 wide bubble is tried at offsets 0, -58, 58, -116 and so
    // on.
    const qreal d = target.center().x() - w / 2;
    const qreal step = w / 2 + 8;
    const qreal xs[] = {d,           d - step, d + step, d - 2 * step, d + 2 * step, d - 3 * step,
                        d + 3 * step};
    // std::clamp needs its upper bound no lower than its lower one; a bubble too wide for the view
    // is pinned to the left margin.
    const qreal maxLeft = std::max(kEdge, W - kEdge - w);

    std::vector<Candidate> result;
    for (int ring = 0; ring < kRings; ++ring) {
        for (const Side side : {Side::above, Side::below}) {
            // Each ring lies one bubble height plus kRingGap further from the target than the
            // last.
            const qreal y = side == Side::above ? target.top() - kGap - h - ring * (h + kRingGap)
                                                : target.bottom() + kGap + ring * (h + kRingGap);
            if (y < top || y + h > bottom)
                continue;
            for (const qreal x : xs) {
                // The cost is of the wanted place, before the bubble is pushed
                // back inside the view, so a clamped far candidate stays dear.
                const qreal cost =
                    0.6 * ring + (side == Side::below ? 0.2 : 0.0) + std::abs(x - d) / 1000;
                // Ring 1, below, one column off with a 100 wide bubble costs 0.6 + 0.2 + 0.058 =
                // 0.858.
                result.push_back({QRectF(std::clamp(x, kEdge, maxLeft), y, w, h), side, cost});
            }
        }
        if (ring != 0)
            continue;
        // Beside the target only in the first ring: a side bubble further
        // out would point across other controls.
        const qreal ty = std::clamp(target.center().y() - h / 2, top, std::max(top, bottom - h));
        const qreal leftX = target.left() - kGap - w;
        // At 0.4 a side place is dearer than a centred one above (0) or below (0.2), yet cheaper
        // than anything in the second ring (0.6 and up).
        if (leftX >= kEdge && ty + h <= bottom)
            result.push_back({QRectF(leftX, ty, w, h), Side::left, 0.4});
        const qreal rightX = target.right() + kGap;
        if (rightX + w <= W - kEdge && ty + h <= bottom)
            result.push_back({QRectF(rightX, ty, w, h), Side::right, 0.4});
    }
    return result;
}

// Each placed bubble can add up to three: this pointer through that bubble, that pointer through
// this bubble, and pointer across pointer. `candidate` must have a bubble, as it is dereferenced
// unchecked; entries of `placed` without one are skipped.
int HintsLayout::crossings(const Placed& candidate, const std::vector<Placed>& placed)
{
    const auto mine = pointer(candidate);
    const QLineF mineLine(mine.first, mine.second);
    int count = 0;
    for (const Placed& p : placed) {
        if (!p.bubble)
            continue;
        const auto theirs = pointer(p);
        count += runsThrough(mine, *p.bubble);
        count += runsThrough(theirs, *candidate.bubble);
        count += mineLine.intersects(QLineF(theirs.first, theirs.second), nullptr) ==
                 QLineF::BoundedIntersection;
    }
    return count;
}

std::optional<HintsLayout::Candidate> HintsLayout::choose(const std::vector<Candidate>& candidates,
                                                          const QRectF& ownTarget,
                                                          const std::vector<QRectF>& otherTargets,
                                                          const std::vector<QRectF>& placedBubbles,
                                                          const std::vector<Placed>& placed)
{
    std::optional<Candidate> best;
    qreal bestScore = 0;
    for (const Candidate& c : candidates) {
        // Covering its own target or an earlier bubble rules a place out, whereas covering another
        // control merely adds to the score below.
        if (overlapArea(c.rect, ownTarget) > 0)
            continue;
        if (std::any_of(placedBubbles.begin(), placedBubbles.end(),
                        [&](const QRectF& b) { return overlapArea(c.rect, b) > 0; }))
            continue;
        qreal covered = 0;
        for (const QRectF& t : otherTargets)
            covered += overlapArea(c.rect, t);
        const int crossed = placed.empty() ? 0 : crossings({c.rect, ownTarget, c.side}, placed);
        // Covering 30 by 40 of another target adds 12, as much as four crossings.
        const qreal score = c.cost + covered / 100 + crossed * kCrossing;
        // Strictly less, so on a tie the candidate tried first stays.
        if (!best || score < bestScore) {
            best = c;
            bestScore = score;
        }
        // A centred place above costs 0, so it ends the search at once if it crosses nothing and
        // covers under 5 square pixels of other targets.
        if (score < kGoodEnough)
            break;
    }
    return best;
}

HintsLayout::Result HintsLayout::layout(const std::vector<Hint>& hints, const Input& input,
                                        const Measure& measure)
{
    const qreal W = input.size.width();
    const qreal maxWidth = std::min(W - 16, kMaxBubbleWidth);

    Result result;
    result.bubbleFontPx = input.bubbleFontPx;
    result.listFontPx = input.listFontPx;

    std::vector<QRectF> targets;
    targets.reserve(hints.size());
    for (const Hint& hint : hints)
        targets.emplace_back(hint.rect);

    std::vector<QRectF> placedBubbles;
    for (size_t j = 0; j < hints.size(); ++j) {
        const QSizeF size = measure.bubble(hints[j].message, input.bubbleFontPx, maxWidth);
        std::vector<QRectF> others;
        for (size_t m = 0; m < targets.size(); ++m) {
            if (m != j)
                others.push_back(targets[m]);
        }
        const auto chosen = choose(candidates(targets[j], size, input), targets[j], others,
                                   placedBubbles, result.placed);
        Placed placed;
        placed.target = targets[j];
        if (chosen) {
            placed.bubble = chosen->rect;
            placed.side = chosen->side;
            placedBubbles.push_back(chosen->rect);
        }
        // Added even without a bubble, so that `placed` keeps one entry per hint and shares its
        // indices.
        result.placed.push_back(placed);
    }

    // A bubble placed early cannot see the pointers of those placed after it:
    // one whose pointer ends up crossing theirs moves to a place with fewer
    // crossings, when the rules offer one.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t j = 0; j < hints.size(); ++j) {
            Placed& mine = result.placed[j];
            if (!mine.bubble)
                continue;
            // The bubble itself is left out, or its present place would block the new one and
            // count as a crossing.
            std::vector<Placed> rest;
            std::vector<QRectF> restBubbles;
            for (size_t m = 0; m < hints.size(); ++m) {
                if (m != j && result.placed[m].bubble) {
                    rest.push_back(result.placed[m]);
                    restBubbles.push_back(*result.placed[m].bubble);
                }
            }
            const int now = crossings(mine, rest);
            if (now == 0)
                continue;
            std::vector<QRectF> others;
            for (size_t m = 0; m < targets.size(); ++m) {
                if (m != j)
                    others.push_back(targets[m]);
            }
            const QSizeF size = mine.bubble->size();
            const auto moved =
                choose(candidates(targets[j], size, input), targets[j], others, restBubbles, rest);
            // choose minimises the whole score, not the crossings alone, so its pick may cross
            // just as much; the move is made only when the count really drops.
            if (moved && crossings({moved->rect, targets[j], moved->side}, rest) < now) {
                mine.bubble = moved->rect;
                mine.side = moved->side;
            }
        }
    }

    // The box grows with every bubble it swallows, and may then swallow more.
    const qreal lineHeight = measure.listLine(input.listFontPx);
    const qreal boxWidth = std::min(W - 32, kMaxBoxWidth);
    const qreal boxBottom = bottomLimit(input) - 8;
    // Ends because each further round needs at least one bubble removed in the last, and bubbles
    // are not added here.
    for (;;) {
        const int count = static_cast<int>(result.leftovers().size());
        if (count == 0) {
            result.box.reset();
            result.listed = 0;
            break;
        }
        int listed = std::min(count, kBoxLines);
        int lines = listed + (count > listed ? 1 : 0);
        // A window too short for the whole box lists fewer by number and
        // counts the rest, rather than letting the box run off the top.
        while (listed > 0 && lines * lineHeight + 16 > boxBottom - topLimit(input)) {
            --listed;
            lines = listed + 1;
        }
        result.listed = listed;
        const qreal boxHeight = lines * lineHeight + 16;
        const QRectF box((W - boxWidth) / 2, boxBottom - boxHeight, boxWidth, boxHeight);
        result.box = box;
        bool removed = false;
        for (Placed& p : result.placed) {
            if (p.bubble && overlapArea(*p.bubble, box) > 0) {
                p.bubble.reset();
                removed = true;
            }
        }
        if (!removed)
            break;
    }
    return result;
}

HintsLayout::Result HintsLayout::layoutAll(const std::vector<Hint>& hints, const Input& input,
                                           const Measure& measure)
{
    std::optional<Result> kept;
    for (const qreal scale : kScales) {
        Input scaled = input;
        scaled.bubbleFontPx = input.bubbleFontPx * scale;
        // The two fonts part at the smaller scales: at 0.7 the default sizes become 11.2 for
        // bubbles and 11.9 for the list.
        scaled.listFontPx = input.listFontPx * std::max(scale, kListMinScale);
        Result attempt = layout(hints, scaled, measure);
        attempt.scale = scale;
        // An equal count does not replace the kept attempt, so the larger text wins. The first
        // scale always fills `kept`, which makes the dereference at the end valid.
        if (!kept || attempt.leftovers().size() < kept->leftovers().size())
            kept = std::move(attempt);
        if (kept->leftovers().empty())
            break;
    }
    return *kept;
}

QRectF HintsLayout::badgeRect(const QRectF& target, const QSizeF& view)
{
    // A target ending at x = 100 gets a badge from 86 to 106, sticking out 6 to the right as it
    // does at the top, unless the view's edge pushes it back.
    const qreal left = std::clamp(target.right() - 14, 0.0, std::max(0.0, view.width() - kBadge));
    const qreal top = std::clamp(target.top() - 6, 0.0, std::max(0.0, view.height() - kBadge));
    return QRectF(left, top, kBadge, kBadge);
}

QStringList HintsLayout::boxLines(const std::vector<Hint>& hints, const Result& layout)
{
    const std::vector<int> left = layout.leftovers();
    QStringList lines;
    const int count = static_cast<int>(left.size());
    const int listed = std::min(layout.listed, count);
    // The numbers count positions in the box, not indices into `hints`; `left` maps one to the
    // other.
    for (int n = 0; n < listed; ++n)
        lines << QString::number(n + 1) + QStringLiteral(" · ") + hints[left[n]].message;
    if (count > listed)
        lines << QStringLiteral("and %1 more").arg(count - listed);
    return lines;
}

std::pair<QPointF, QPointF> HintsLayout::pointer(const Placed& placed)
{
    if (!placed.bubble)
        return {};
    const QRectF& b = *placed.bubble;
    const QRectF& t = placed.target;
    // Stays 12 clear of the corners: for a bubble from 100 to 300 and a target centred at 90, the
    // pointer starts at 112 and slants to 90. The std::max keeps the bounds in order for bubbles
    // under 24 wide.
    const qreal x =
        std::clamp(t.center().x(), b.left() + 12, std::max(b.left() + 12, b.right() - 12));
    const qreal y = std::clamp(t.center().y(), b.top() + 8, std::max(b.top() + 8, b.bottom() - 8));
    // The pointer leaves the bubble as close to the target's middle as the
    // bubble's rounded corners allow, and always ends at that middle: a
    // bubble pushed sideways (or clamped above the close pill) then points
    // across at its control instead of at empty space beside it.
    switch (placed.side) {
    case Side::above:
        return {{x, b.bottom() - 1}, {t.center().x(), t.top() - 2}};
    case Side::below:
        return {{x, b.top() + 1}, {t.center().x(), t.bottom() + 2}};
    case Side::left:
        return {{b.right() - 1, y}, {t.left() - 2, t.center().y()}};
    case Side::right:
        return {{b.left() + 1, y}, {t.right() + 2, t.center().y()}};
    }
    return {};
}

} // namespace norvo
