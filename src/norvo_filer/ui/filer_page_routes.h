#pragma once

#include <memory>

#include <QString>

#include "norvo_filer/ui/filer_items_provider.h"
#include "norvo_ui/navigation/route.h"

class QWidget;

namespace norvo {

class PhotoFiler;

// The filer's two pages as routes of the page stack. Each page opens the
// other (the cards' "Grid", the grid's "One at a time"); going through here
// keeps either page's header from naming the other.

/** The cards, one item at a time, as PhotoFilerPage takes its arguments. */
std::unique_ptr<Route> filerCardsRoute(QString title, FilerItemsProvider items, PhotoFiler& filer,
                                       bool marksReviewed = false, bool filedView = false);

/** The grid of the items, as FilerGridPage takes its arguments. */
std::unique_ptr<Route> filerGridRoute(QString title, FilerItemsProvider items, PhotoFiler& filer,
                                      bool filedView = false);

/**
 * Puts `route` in place of the page that holds `page`, so back from it goes
 * where back from that page went. Outside a page stack it does nothing.
 */
void replaceFilerPage(QWidget* page, std::unique_ptr<Route> route);

} // namespace norvo
