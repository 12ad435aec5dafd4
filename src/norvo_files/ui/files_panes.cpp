/*
 * Shares a width between tree and listing within fixed limits, and works out row widths from
 * measured text.
 */
#include "norvo_files/ui/files_panes.h"

#include <algorithm>
#include <cmath>

namespace norvo {

namespace FilesPanes {

int largestTree(int available)
{
    // 1000 pixels allow a tree of 840. Below 260 the minimum wins, so the upper limit never falls
    // under the lower one, as std::clamp requires.
    return std::max(available - kListingRoom, kMinTree);
}

int treeWidth(int available, std::optional<double> share)
{
    const double wanted = available * share.value_or(kDefaultShare);
    return std::clamp(int(std::lround(wanted)), kMinTree, largestTree(available));
}

double draggedShare(int available, int tree, double dx)
{
    if (available <= 0)
        return kDefaultShare;
    const double w = available;
    // At 1000 pixels, dragging a 380 tree by 50 gives 0.43.
    return std::clamp((tree + dx) / w, kMinTree / w, largestTree(available) / w);
}

int rowsWidth(int widestName)
{
    return std::min(widestName + kRowChrome, kMaxRowsWidth);
}

int treeRowWidth(int depth, int labelWidth)
{
    // indent, chevron, icon, gap, label, right inset, slack for the bold face
    return depth * 12 + 4 + 22 + 18 + 8 + labelWidth + 4 + 8;
}

} // namespace FilesPanes

} // namespace norvo
