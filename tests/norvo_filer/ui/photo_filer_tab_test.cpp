/*
 * Drives the filer tab the way the home page would and reads the result from its labels, its
 * buttons and the navigator's route count. Each test pushes the tab as the first page and calls
 * start(); where time matters, a clock override is in place before that. The plain fixture covers
 * the empty state, while the derived one adds three photos and a saved start time, so that the
 * daily ask and the Trash purge have something to act on. A route count of 1 means the tab alone,
 * 2 means the filer lies over it.
 */
#include <memory>

#include <QFileInfo>
#include <QListView>

#include <gtest/gtest.h>

#include "norvo_filer/ui/filer_grid_page.h"
#include "norvo_filer/ui/photo_filer_page.h"
#include "norvo_media_library/folder_media_library.h"
#include "norvo_media_library/media_fixtures.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/pop_button.h"
#include "photo_filer_tab_fixture.h"
#include "platform/clock.h"

namespace norvo {
namespace {

using test::button;
using test::click;
using test::countOf;
using test::handlePosted;
using test::labelText;
using test::runSync;
using test::waitUntil;

const QString kEveryDayLine =
    QStringLiteral("Every day at 8:00 PM, file the day's photos, videos and screenshots.");

using PhotoFilerTabTest = test::PhotoFilerTabTest;

TEST_F(PhotoFilerTabTest, FirstStartOnTheDesktopShowsTheNoticeTheDailyLineAndNothingToFile)
{
    // The clock is not overridden here, so this may run after 8 PM too; the route check at the end
    // holds because there is nothing to file.
    PhotoFilerTab* tab = pushTab();
    runSync(tab->start());

    EXPECT_EQ(labelText(tab, QStringLiteral("filerNotice")),
              QString::fromLatin1(PhotoFilerTab::kDesktopNotice));
    EXPECT_EQ(labelText(tab, QStringLiteral("filerDailyLine")), kEveryDayLine);
    auto* fileAll = tab->findChild<PopButton*>(QStringLiteral("fileAll"));
    ASSERT_NE(fileAll, nullptr);
    EXPECT_EQ(fileAll->text(), QStringLiteral("Nothing to file"));
    EXPECT_FALSE(fileAll->isEnabled());
    for (const char* entry : {"Unfiled", "Keep", "Trash"})
        EXPECT_EQ(countOf(tab, QString::fromLatin1(entry)), QStringLiteral("0")) << entry;

    // Four digits, so that the check also covers the thousands separator.
    tab->setBinCount(1234);
    EXPECT_EQ(countOf(tab, QStringLiteral("Trash")), QStringLiteral("1,234"));
    // Nothing is due on an empty library: no filer opened by itself.
    EXPECT_EQ(m_navigator.routes().size(), 1u);
    EXPECT_TRUE(m_filer->loaded());
}

TEST_F(PhotoFilerTabTest, UnfiledEntryOpensAGridThatSaysNothingHere)
{
    PhotoFilerTab* tab = pushTab();
    runSync(tab->start());
    click(button(tab, QStringLiteral("Unfiled")));

    auto* grid = qobject_cast<FilerGridPage*>(m_navigator.top()->widget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->title(), QStringLiteral("Unfiled"));
    // isVisible() is true only if the ancestors are shown as well, so this relies on SetUp having
    // shown the navigator.
    EXPECT_TRUE(grid->emptyLabel()->isVisible());
    EXPECT_EQ(grid->emptyLabel()->text(), QStringLiteral("Nothing here."));
    EXPECT_FALSE(grid->grid()->isVisible());
}

class DailyAskTest : public PhotoFilerTabTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it sets the folder root and resets Preferences, which the state
        // written below depends on. It also builds the filer, so the tests count on the filer
        // reading library and state later than its constructor.
        PhotoFilerTabTest::SetUp();
        // Three photos of the morning, and a filer that started filing at midnight.
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            const QString relative = QStringLiteral("library/Camera/") + QString::fromLatin1(name);
            m_dir.folder(QStringLiteral("library/Camera"));
            test::setTaken(test::makePicture(m_dir.path(relative), 16, 12),
                           QDateTime(kDay, QTime(9, 0)));
        }
        m_library = std::make_unique<FolderMediaLibrary>(m_dir.path(QStringLiteral("library")));
        // The fixture keeps ownership; TearDown clears the instance before m_library is destroyed.
        MediaLibrary::setInstance(m_library.get());
        // Local midnight in milliseconds. The photos are taken at 9:00, after it, so all three
        // count as unfiled.
        const qint64 midnight = QDateTime(kDay, QTime(0, 0)).toMSecsSinceEpoch();
        Preferences::instance().setString(QStringLiteral("filer.state"),
                                          QStringLiteral("{\"since\": %1}").arg(midnight));
    }

    static inline const QDate kDay{2026, 3, 5};
    std::unique_ptr<FolderMediaLibrary> m_library;
};

TEST_F(DailyAskTest, BeforeTheTimeTheFilerStaysShutAndTheButtonCountsTheItems)
{
    // One minute short of the daily 8:00 PM; the next test uses 20:00 sharp, so the limit itself
    // counts as due.
    Clock::Override now(QDateTime(kDay, QTime(19, 59)));
    PhotoFilerTab* tab = pushTab();
    runSync(tab->start());

    EXPECT_EQ(m_navigator.routes().size(), 1u);
    auto* fileAll = tab->findChild<PopButton*>(QStringLiteral("fileAll"));
    EXPECT_EQ(fileAll->text(), QStringLiteral("File 3 unfiled items"));
    EXPECT_TRUE(fileAll->isEnabled());
    EXPECT_EQ(countOf(tab, QStringLiteral("Unfiled")), QStringLiteral("3"));
}

TEST_F(DailyAskTest, AtTheTimeTheFilerOpensByItselfOnceAndOnlyOnce)
{
    Clock::Override now(QDateTime(kDay, QTime(20, 0)));
    PhotoFilerTab* tab = pushTab();
    // Not run to its end here: the test waits for the second route instead and keeps the returned
    // object until it finishes.
    auto starting = tab->start();
    ASSERT_TRUE(waitUntil([&] { return m_navigator.routes().size() == 2; }));
    auto* filer = qobject_cast<PhotoFilerPage*>(m_navigator.top()->widget());
    ASSERT_NE(filer, nullptr);
    EXPECT_EQ(filer->title(), QStringLiteral("Photo Filer"));
    EXPECT_TRUE(filer->marksReviewed());
    EXPECT_EQ(filer->items().size(), 3);
    EXPECT_TRUE(tab->filerOpen());

    // While it is open, neither a resume nor the file-all button opens a second one.
    runSync(tab->resumed());
    runSync(tab->openFiler(true));
    ASSERT_TRUE(handlePosted()); // what either of them queued has run
    EXPECT_EQ(m_navigator.routes().size(), 2u);

    m_navigator.pop();
    // The flag may clear only after the pop returns. Without the wait, resumed() could be held
    // back by a filer still counted as open, and the check below would prove nothing about the
    // day's ask.
    ASSERT_TRUE(waitUntil([&] { return !tab->filerOpen(); }));
    // The day's ask is done: coming back to the app the same day opens nothing.
    runSync(tab->resumed());
    EXPECT_EQ(m_navigator.routes().size(), 1u);
}

TEST_F(DailyAskTest, TheTrashIsPurgedOnceADayWhenTheTabStartsOrComesBack)
{
    QDateTime now(kDay, QTime(10, 0));
    // The lambda reads now by reference, so assigning to now moves the clock for the filer and the
    // tab alike.
    Clock::Override clock([&] { return now; });
    PhotoFilerTab* tab = pushTab();
    runSync(tab->start());
    const auto item = [&](const char* name) {
        for (const LibraryItem& each : m_filer->items())
            if (each.name() == QString::fromLatin1(name))
                return each;
        // Non-fatal, since a fatal assertion cannot be used in a lambda that returns a value; the
        // test goes on with an empty item.
        ADD_FAILURE() << name;
        return LibraryItem{};
    };
    const QString a = m_dir.path(QStringLiteral("library/Camera/a.jpg"));
    const QString b = m_dir.path(QStringLiteral("library/Camera/b.jpg"));
    m_filer->deleteItem(item("a.jpg"));
    m_filer->deleteItem(item("b.jpg"));

    // A week and a day later, the first return of the day purges both.
    now = QDateTime(kDay.addDays(8), QTime(10, 0));
    runSync(tab->resumed());
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_EQ(NotificationBar::lastMessage(), QStringLiteral("2 items in Trash for a week deleted for good."));

    // Deleted a week before, c is due too, but the day's purge has run.
    now = QDateTime(kDay.addDays(1), QTime(10, 0));
    // The clock is set back to March 6 so that c gets that day as its deletion time. By March 13
    // at 18:00 it is seven days and eight hours old.
    m_filer->deleteItem(item("c.jpg"));
    const QString c = m_dir.path(QStringLiteral("library/Camera/c.jpg"));
    now = QDateTime(kDay.addDays(8), QTime(18, 0));
    runSync(tab->resumed());
    // The file outlives deleteItem(); it is the purge that removes it from disk.
    EXPECT_TRUE(QFileInfo::exists(c));

    // The next day's first return purges it.
    now = QDateTime(kDay.addDays(9), QTime(10, 0));
    runSync(tab->resumed());
    EXPECT_FALSE(QFileInfo::exists(c));
    EXPECT_EQ(NotificationBar::lastMessage(), QStringLiteral("1 item in Trash for a week deleted for good."));
}

} // namespace
} // namespace norvo
