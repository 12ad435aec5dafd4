/*
 * Clicks and types its way through a shown StoragePage to check the search field, which belongs to
 * the files tab, and the left pane switch, whose state goes to the shared Preferences. The stored
 * state is proved by building a second page after the first is destroyed. The failing save is
 * brought about by making the store's folder read-only, and is seen in what the page writes to
 * stderr. FilesRoots is made before the page in each test, so it also outlives it.
 */
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "norvo_files/ui/files_ui_fixture.h"
#include "norvo_files/ui/files_view.h"
#include "norvo_palen_files/storage_page.h"
#include "norvo_ui/bars/bar_search_field.h"
#include "norvo_ui/controls/norvo_toggle_chip.h"
#include "platform/preferences.h"
#include "support/plain_user.h"
#include "support/read_only_folder.h"
#include "support/run_sync.h"

#include <sys/stat.h>

using namespace norvo;
using namespace norvo::test;

namespace {

TEST(StoragePageFiles, SearchFieldShowsOnlyOnTheFilesTabAndKeepsItsText)
{
    FilesRoots roots;
    StoragePage page;
    page.resize(1200, 700);
    page.show();
    ASSERT_NE(page.filesView(), nullptr);
    EXPECT_TRUE(page.filesView()->isVisible());
    BarSearchField* search = page.searchField();
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->hint(), "Search this folder");
    // The text is typed before leaving the tab, so finding "notes" on return shows that the field
    // was hidden and not emptied.
    QTest::keyClicks(search->lineEdit(), "notes");

    page.tabButton(StoragePage::trash)->click();
    EXPECT_FALSE(search->isVisible());
    page.tabButton(StoragePage::files)->click();
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->text(), "notes");
}

TEST(StoragePageFiles, LeftPaneSwitchIsStoredAndMovesTheChip)
{
    FilesRoots roots;
    {
        StoragePage page;
        page.resize(1200, 700);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.filesView()->folder() == roots.home(); }));
        auto* chip = page.filesView()->findChild<NorvoToggleChip*>("filesLeftPaneChip");
        EXPECT_TRUE(page.showTree());
        QTest::mouseClick(chip, Qt::LeftButton);
        EXPECT_FALSE(page.showTree());
        EXPECT_FALSE(chip->isOn());
        EXPECT_TRUE(page.filesView()->findChild<QWidget*>("filesHeader")->isAncestorOf(chip));
        // getBool gives an optional, so a key that was never written would fail here just as a
        // stored true would.
        EXPECT_EQ(Preferences::instance().getBool("norvo_files.view.showTree"), false);
    }
    // The inner scope has destroyed the first page, so this one has to take its state from what
    // was stored.
    StoragePage again;
    again.resize(1200, 700);
    again.show();
    EXPECT_FALSE(again.showTree());
    EXPECT_FALSE(again.filesView()->findChild<QWidget*>("filesLeftPane")->isVisible());
}

TEST(StoragePageFiles, ALeftPaneSwitchTheStoreCannotSaveIsLogged)
{
    FilesRoots roots;
    StoragePage page;
    page.resize(1200, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.filesView()->folder() == roots.home(); }));
    // Nothing older may be waiting to be saved: the flush after the click then fails because of
    // that one change.
    ASSERT_TRUE(runSync(Preferences::instance().flush()));
    // The store's folder is read-only, and out of reach of "nobody" as well.
    ReadOnlyFolder readOnly(QFileInfo(Preferences::instance().filePath()).absolutePath());
    ASSERT_TRUE(readOnly.done());
    PlainUser user(roots.dir.path());
    ASSERT_TRUE(user.permissionsApply());

    // The capture has to last until the posted events have run, because the page logs only once
    // its own check has heard how the save went.
    testing::internal::CaptureStderr();
    QTest::mouseClick(page.filesView()->findChild<NorvoToggleChip*>("filesLeftPaneChip"), Qt::LeftButton);
    // The page's check waits on the same save as this flush, and hears of it first.
    const bool saved = runSync(Preferences::instance().flush());
    const bool handled = handlePosted();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(handled);
    EXPECT_NE(err.find("norvo: files left pane: not saved: hidden"), std::string::npos) << err;
}

} // namespace
