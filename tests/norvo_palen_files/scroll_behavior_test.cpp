/*
 * Checks where the app's scroll behaviour puts its always visible bar, how that bar looks and
 * drags, and what text scale applies. The first two tests install the behaviour, show long lists
 * on different routes or inside marked widgets, let events run and then look at the type of each
 * list's scroll bar. The bar's own test sets it on a list by hand, without the behaviour. The last
 * one overrides the platform scale and then removes the override, which would otherwise stay for
 * later tests.
 */
#include <QCalendarWidget>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QTest>

#include <gtest/gtest.h>

#include "norvo_palen_files/app_scroll_behavior.h"
#include "norvo_ui/controls/always_scrollbar.h"
#include "norvo_ui/controls/no_scrollbars.h"
#include "norvo_ui/controls/text_size.h"
#include "norvo_ui/navigation/navigator.h"

using namespace norvo;

namespace {

// 200 rows overflow the small windows used here, so there is something to scroll. The list has no
// parent: the caller puts it into a layout or deletes it.
QListWidget* longList()
{
    auto* list = new QListWidget;
    for (int i = 0; i < 200; ++i)
        list->addItem(QStringLiteral("row %1").arg(i));
    return list;
}

bool hasAlwaysBar(QListWidget* list)
{
    return qobject_cast<AlwaysScrollbar*>(list->verticalScrollBar()) != nullptr;
}

TEST(AppScrollBehavior, PagesDialogsAndSheetsGetTheBarPopupsOverlaysAndEditorsDoNot)
{
    AppScrollBehavior::install();
    struct Case
    {
        Route::Kind kind;
        bool bar;
    };
    const Case cases[] = {
        {Route::Kind::page, true},         {Route::Kind::dialog, true},
        {Route::Kind::sheet, true},        {Route::Kind::popupMenu, false},
        {Route::Kind::hintsOverlay, false}, {Route::Kind::editorSheet, false},
    };
    Navigator navigator;
    navigator.resize(300, 200);
    // A base page keeps the navigator filled when each case's route is popped.
    navigator.pushPage([] { return new QWidget; });
    navigator.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Set to null in each round, so the list of the route popped before can't pass for the new
        // one.
        QListWidget* list = nullptr;
        navigator.push(std::make_unique<Route>(c.kind, [&] {
            auto* w = new QWidget;
            list = longList();
            (new QVBoxLayout(w))->addWidget(list);
            return w;
        }));
        QCoreApplication::processEvents();
        ASSERT_NE(list, nullptr);
        // Asks both the rule and its result: barless gives the decision for the list, hasAlwaysBar
        // what was really installed.
        EXPECT_EQ(AppScrollBehavior::barless(list), !c.bar);
        EXPECT_EQ(hasAlwaysBar(list), c.bar);
        navigator.pop();
    }
}

TEST(AppScrollBehavior, MarkersAndPickersKeepTheirOwnScrolling)
{
    AppScrollBehavior::install();
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* own = longList();
    layout->addWidget(new NoScrollbars(own));
    auto* calendar = new QCalendarWidget;
    layout->addWidget(calendar);
    auto* editor = new QWidget;
    // Marks the parent rather than the list, so the rule has to be found by looking up from the
    // list.
    AppScrollBehavior::markEditorScreen(editor);
    auto* inEditor = longList();
    (new QVBoxLayout(editor))->addWidget(inEditor);
    layout->addWidget(editor);
    // The plain list is the counter-check: without it, the test would also pass if no list ever
    // got the bar.
    auto* plain = longList();
    layout->addWidget(plain);
    page.show();
    QCoreApplication::processEvents();

    EXPECT_FALSE(hasAlwaysBar(own));
    EXPECT_FALSE(hasAlwaysBar(inEditor));
    EXPECT_TRUE(AppScrollBehavior::barless(calendar->findChild<QAbstractScrollArea*>()));
    EXPECT_TRUE(hasAlwaysBar(plain));
}

TEST(AlwaysScrollbar, ThumbIsThinAtTheEdgeAndCanBeDragged)
{
    auto* list = longList();
    // The list takes ownership of the bar, so deleting the list at the end frees both.
    auto* bar = new AlwaysScrollbar(Qt::Vertical);
    list->setVerticalScrollBar(bar);
    list->resize(200, 300);
    list->show();
    QCoreApplication::processEvents();
    // The range is known once the list is shown and laid out; with a maximum of 0 the drag below
    // would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->width(), AlwaysScrollbar::kVerticalRoom);
    const QRect track = bar->trackRect();
    EXPECT_EQ(track.width(), AlwaysScrollbar::kVerticalThickness);
    // QRect::right() is left + width - 1, so a track flush with the edge ends at width - 1.
    EXPECT_EQ(track.right(), bar->width() - 1);
    EXPECT_EQ(track.top(), AlwaysScrollbar::kEndGap);

    const QPoint grab = bar->thumbRect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grab);
    // A move names no button as its cause, but has to list the left one as held to count as a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab.x(), track.bottom()), bar->mapToGlobal(QPointF(grab.x(), track.bottom())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(grab.x(), track.bottom()));
    EXPECT_EQ(bar->value(), bar->maximum());

    // A press on the track above the thumb moves one page up.
    const int before = bar->value();
    // The drag left the thumb at the bottom end, so one pixel below the track's top is sure to lie
    // above it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(track.center().x(), track.top() + 1));
    EXPECT_EQ(bar->value(), before - bar->pageStep());
    delete list;
}

TEST(TextSize, IsThePlatformScaleOfFourteenOverFourteen)
{
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        TextSize::setPlatformScaleForTesting(scale);
        EXPECT_DOUBLE_EQ(TextSize::scaleOf(nullptr), scale);
    }
    // Zero takes the override away, and the scale then comes from the screen: 96 / 96 is 1.0.
    TextSize::setPlatformScaleForTesting(0);
    // Offscreen screens report 96 logical DPI: the normal size.
    EXPECT_DOUBLE_EQ(TextSize::scaleOf(nullptr), 1.0);
}

} // namespace
