#pragma once

class QListView;

namespace norvo {

// Sets a list of the Files tab up as its lists of rows all behave: same-size
// rows without selection or editing, no frame, scrolled by the pixel both
// ways, the vertical bar always there and the horizontal one when needed,
// and hover heard without a button held.
void setUpScrollingList(QListView* list);

} // namespace norvo
