#pragma once

#include <QWidget>

#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/navigation/route.h"

namespace norvo::filer_controls {

// Whether a widget that started some work is still on screen to be told of
// its outcome: not deleted, and its page still on the stack (a page covered
// by another still counts). A widget on no page counts while it is visible.
inline bool stillShown(const QWidget* widget)
{
    if (!widget)
        return false;
    if (Route* route = Route::of(widget)) {
        Navigator* navigator = route->navigator();
        return navigator && navigator->contains(route);
    }
    return widget->isVisible();
}

} // namespace norvo::filer_controls
