/*
 * Gives a caller's list one fixed set of view properties and swaps in its own pair of scroll bars.
 */
#include "norvo_files/ui/private/scrolling_list.h"

#include <QListView>

#include "norvo_ui/controls/always_scrollbar.h"

namespace norvo {

void setUpScrollingList(QListView* list)
{
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Qt deletes the bar it replaces, so pointers to the list's earlier scroll bars must not be
    // kept across this call.
    list->setVerticalScrollBar(new AlwaysScrollbar(Qt::Vertical, list));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBar(new AlwaysScrollbar(Qt::Horizontal, list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace norvo
