/*
 * Starts the whole files app in a window and checks its home page and its hold loupe from outside.
 * The first test walks from the Files tab to Trash and back, watching which tab body, trash view
 * and search field are there at each stop. The second sends a touch to the app window and follows
 * it both to the lens and to the field under the finger. Both reach the page through the app's
 * navigator, whose top route has to be the storage page.
 */
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointingDevice>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "norvo_palen_files/norvo_palen_files_app.h"
#include "norvo_palen_files/storage_page.h"
#include "norvo_ui/bars/bar_search_field.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/loupe/norvo_hold_loupe.h"
#include "norvo_ui/navigation/nav_buttons.h"
#include "norvo_ui/navigation/nav_history.h"
#include "norvo_ui/navigation/navigator.h"
#include "support/run_sync.h"

using namespace norvo;

namespace {

TEST(NorvoPalenFilesApp, OpensOnTheHomePageWithItsThreeTabs)
{
    NorvoPalenFilesApp app;
    app.resize(1280, 720);
    app.show();
    QCoreApplication::processEvents();

    ASSERT_EQ(app.navigator()->routes().size(), 1u);
    // The shared history has to follow this app's navigator, not one left from elsewhere.
    EXPECT_EQ(NavHistory::instance().navigator(), app.navigator());
    auto* home = qobject_cast<StoragePage*>(app.navigator()->top()->widget());
    ASSERT_NE(home, nullptr);

    EXPECT_EQ(home->appBar()->title(), "Files");
    EXPECT_EQ(home->tabButton(0)->text(), "Files");
    EXPECT_EQ(home->tabButton(1)->text(), "Photo Filer");
    EXPECT_EQ(home->tabButton(2)->text(), "Trash");
    EXPECT_EQ(home->tab(), StoragePage::files);
    EXPECT_TRUE(home->tabBody(0)->isVisible());

    home->tabButton(2)->click();
    EXPECT_EQ(home->tab(), StoragePage::trash);
    EXPECT_TRUE(home->tabButton(2)->isChecked());
    EXPECT_FALSE(home->tabButton(0)->isChecked());
    EXPECT_TRUE(home->tabBody(2)->isVisible());
    EXPECT_FALSE(home->tabBody(0)->isVisible());
    // The Trash tab exists only while it is selected, and the search field only on Files.
    EXPECT_NE(home->trashView(), nullptr);
    EXPECT_FALSE(home->searchField()->isVisible());
    home->tabButton(0)->click();
    // Lets events run before looking, so a view that is removed through the event loop is gone by
    // then.
    QCoreApplication::processEvents();
    EXPECT_EQ(home->trashView(), nullptr);
    EXPECT_TRUE(home->searchField()->isVisible());

    auto* buttons = home->findChild<NavButtons*>();
    ASSERT_NE(buttons, nullptr);
    // The home page is the sole route, and the two tab changes above added nothing to go back to.
    EXPECT_FALSE(buttons->backButton()->isEnabled());
}

TEST(NorvoPalenFilesApp, TheHoldLoupeWatchesEveryTouchOverEveryPage)
{
    NorvoPalenFilesApp app;
    app.resize(1280, 720);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    auto* loupe = app.findChild<NorvoHoldLoupe*>();
    ASSERT_NE(loupe, nullptr);
    EXPECT_EQ(loupe->holdMs(), 500);
    // Its layer lies over the whole app, above the page stack.
    EXPECT_EQ(loupe->layer()->parentWidget(), &app);
    EXPECT_EQ(loupe->layer()->geometry(), app.rect());

    // A finger resting on the home page's search field shows the lens there,
    // and the touch still reaches the field: it takes the keyboard focus.
    auto* home = qobject_cast<StoragePage*>(app.navigator()->top()->widget());
    ASSERT_NE(home, nullptr);
    QLineEdit* field = home->searchField()->lineEdit();
    // Mapped into the app's coordinates, because the touch is sent to the app window and the lens
    // position is compared in the same system.
    const QPoint at = field->mapTo(&app, field->rect().center());
    QPointingDevice* touch = QTest::createTouchDevice();
    // The temporary touch sequence is sent when it is destroyed at the end of the statement, so
    // the press is already under way when the wait begins.
    QTest::touchEvent(&app, touch).press(1, at, &app);
    // The finger doesn't move, and the wait spans the hold time of 500 ms checked above.
    ASSERT_TRUE(test::waitUntil([&] { return loupe->lensPosition().has_value(); }));
    EXPECT_EQ(loupe->lensPosition()->toPoint(), at);
    EXPECT_TRUE(loupe->layer()->isVisible());
    QTest::touchEvent(&app, touch).release(1, at, &app);
    // Checked without a wait: the release itself has to hide the layer.
    EXPECT_FALSE(loupe->layer()->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
}

} // namespace
