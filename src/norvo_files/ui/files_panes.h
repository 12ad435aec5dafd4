#pragma once

#include <optional>

namespace norvo {

/** @brief The width rules of the Files tab's two panes and its rows, as pure functions. */
namespace FilesPanes {

inline constexpr const char* kTreeShareKey = "norvo_files.view.treeShare";
inline constexpr double kDefaultShare = 0.38;
// The tree never gets narrower than this, and always leaves this much to the listing.
inline constexpr int kMinTree = 100;
inline constexpr int kListingRoom = 160;
// Room a row needs besides its name: tick box, icon, gaps and padding.
inline constexpr int kRowChrome = 142;
inline constexpr int kMaxRowsWidth = 4000;

int largestTree(int available);
// The tree's width for the width available to the Files tab and the stored share.
int treeWidth(int available, std::optional<double> share);
// The share after dragging the divider by dx from a tree of `tree` pixels.
double draggedShare(int available, int tree, double dx);
// The width rows are laid out at, for the widest name measured.
int rowsWidth(int widestName);
// The width a tree row needs at `depth` for a label of `labelWidth`.
int treeRowWidth(int depth, int labelWidth);

} // namespace FilesPanes

} // namespace norvo
