/*
 * Swaps the scrollbars of scroll areas for the kit's own at the moment they are shown. One event
 * filter on the application sees each Show event and hands areas not yet treated to apply(), which
 * asks barless() first. State lives in dynamic properties on the widgets themselves.
 */
#include "norvo_palen_files/app_scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>

#include "norvo_ui/controls/always_scrollbar.h"
#include "norvo_ui/controls/no_scrollbars.h"
#include "norvo_ui/navigation/route.h"

namespace norvo {

namespace {
const char* const kEditorScreen = "norvoImageEditorScreen";
const char* const kApplied = "norvoScrollBehaviorApplied";
} // namespace

void AppScrollBehavior::install()
{
    static AppScrollBehavior* behavior = nullptr;
    // Without an application nothing is recorded, so a later call can still install the filter.
    if (behavior || !qApp)
        return;
    behavior = new AppScrollBehavior;
    behavior->setParent(qApp);
    qApp->installEventFilter(behavior);
}

void AppScrollBehavior::markEditorScreen(QWidget* screen)
{
    screen->setProperty(kEditorScreen, true);
}

bool AppScrollBehavior::barless(const QWidget* context)
{
    if (!context)
        return false;
    if (const Route* route = Route::of(context)) {
        switch (route->kind()) {
        case Route::Kind::popupMenu:
        case Route::Kind::hintsOverlay:
        case Route::Kind::editorSheet:
            return true;
        default:
            break;
        }
    }
    // Qt's own pop-ups (a combo box's list) are menus too.
    if (context->window() && context->window()->windowType() == Qt::Popup)
        return true;
    // The walk starts at the widget itself and goes up, so one mark on an editor screen covers the
    // lists inside it.
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (qobject_cast<const NoScrollbars*>(w) || qobject_cast<const QCalendarWidget*>(w) ||
            w->property(kEditorScreen).toBool())
            return true;
    }
    return false;
}

void AppScrollBehavior::apply(QAbstractScrollArea* area)
{
    if (!area || barless(area))
        return;
    // Each bar is checked first because setting a new one deletes the old.
    if (!qobject_cast<AlwaysScrollbar*>(area->verticalScrollBar()))
        area->setVerticalScrollBar(new AlwaysScrollbar(Qt::Vertical));
    if (!qobject_cast<AlwaysScrollbar*>(area->horizontalScrollBar()))
        area->setHorizontalScrollBar(new AlwaysScrollbar(Qt::Horizontal));
    // Set only once the bars are in: an area found barless stays unmarked and is judged again at
    // its next Show.
    area->setProperty(kApplied, true);
}

bool AppScrollBehavior::eventFilter(QObject* watched, QEvent* event)
{
    // Show rather than creation: only then is the list in its final place,
    // under the route or marker that decides whether it gets the bar.
    if (event->type() == QEvent::Show) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(watched)) {
            if (!area->property(kApplied).toBool())
                apply(area);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace norvo
