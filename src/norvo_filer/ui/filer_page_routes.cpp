/*
 * Wraps the cards page and the grid page in named routes whose pages are built only when the
 * route's builder runs, and swaps such a route in for the page currently shown.
 */
#include "norvo_filer/ui/filer_page_routes.h"

#include "norvo_filer/ui/filer_grid_page.h"
#include "norvo_filer/ui/photo_filer_page.h"
#include "norvo_ui/navigation/navigator.h"

namespace norvo {

std::unique_ptr<Route> filerCardsRoute(QString title, FilerItemsProvider items, PhotoFiler& filer,
                                       bool marksReviewed, bool filedView)
{
    // The lambda keeps its own title and items but only the address of the filer, so the filer
    // must outlive the route.
    Route::Builder builder = [title = std::move(title), items = std::move(items), filer = &filer,
                              marksReviewed, filedView] {
        return new PhotoFilerPage(title, items, *filer, marksReviewed, filedView);
    };
    return std::make_unique<Route>(Route::Kind::page, std::move(builder),
                                   Route::Settings{QStringLiteral("photoFiler"), {}});
}

std::unique_ptr<Route> filerGridRoute(QString title, FilerItemsProvider items, PhotoFiler& filer,
                                      bool filedView)
{
    Route::Builder builder = [title = std::move(title), items = std::move(items), filer = &filer,
                              filedView] {
        return new FilerGridPage(title, items, *filer, filedView);
    };
    return std::make_unique<Route>(Route::Kind::page, std::move(builder),
                                   Route::Settings{QStringLiteral("filerGrid"), {}});
}

void replaceFilerPage(QWidget* page, std::unique_ptr<Route> route)
{
    // Both lookups must succeed; if either gives null, the new route is destroyed unused when this
    // function returns.
    Navigator* navigator = Navigator::of(page);
    Route* current = Route::of(page);
    if (navigator && current)
        navigator->replace(current, std::move(route));
}

} // namespace norvo
