#include "norvo_ui/bars/bar_fit.h"

#include <cmath>

namespace norvo {

qreal BarFit::widthOf(const Slot& slot)
{
    if (slot.kind == Kind::spacer)
        return slot.spacerWidth.value_or(0);
    return kButton;
}

int BarFit::hintsPosition(const std::vector<Slot>& actions)
{
    for (int i = static_cast<int>(actions.size()) - 1; i >= 0; --i) {
        if (actions[i].kind == Kind::barAction)
            return i + 1;
    }
    return static_cast<int>(actions.size());
}

qreal BarFit::available(qreal width, bool hasLeading, bool hasMiddle)
{
    return width - kNavigation - (hasLeading ? kLeading : 0) - (hasMiddle ? kMiddle : 0) -
           kEndPadding;
}

BarFit::Result BarFit::fit(const std::vector<Slot>& actions, qreal width, bool hasLeading,
                           bool hasMiddle)
{
    const int count = static_cast<int>(actions.size());
    qreal needed = 0;
    for (const Slot& slot : actions)
        needed += widthOf(slot);
    const qreal room0 = available(width, hasLeading, hasMiddle);

    Result result;
    // A NaN comparison is false, so a width that is not a number falls through to the menu.
    if (needed <= room0) {
        for (int i = 0; i < count; ++i)
            result.row.push_back(i);
        return result;
    }

    qreal room = room0 - kButton;
    for (const Slot& slot : actions) {
        if (slot.kind != Kind::barAction)
            room -= widthOf(slot);
    }
    int lastBarAction = -1;
    for (int i = 0; i < count; ++i) {
        if (actions[i].kind != Kind::barAction) {
            result.row.push_back(i);
            continue;
        }
        lastBarAction = i;
        if (result.menu.empty() && room >= kButton) {
            room -= kButton;
            result.row.push_back(i);
        } else {
            result.menu.push_back(i);
        }
    }
    if (result.menu.empty())
        return result;

    // Counted in the full list: "More" takes the place of the last moved action,
    // which is the same place in the row because everything moved lies before it.
    const int at = lastBarAction - static_cast<int>(result.menu.size()) + 1;
    result.row.insert(result.row.begin() + at, kMore);
    return result;
}

} // namespace norvo
