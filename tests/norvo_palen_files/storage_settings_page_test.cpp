#include <chrono>
#include <memory>

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/filer_grid_page.h"
#include "norvo_filer/ui/photo_filer_page.h"
#include "norvo_filer/ui/photo_filer_tab.h"
#include "norvo_files/services/files_settings.h"
#include "norvo_media_library/folder_media_library.h"
#include "norvo_media_library/media_fixtures.h"
#include "norvo_palen_files/storage_settings_page.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/controls/norvo_fold_card.h"
#include "norvo_ui/controls/norvo_folds.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/controls/norvo_panel.h"
#include "norvo_ui/controls/norvo_panel_header.h"
#include "norvo_ui/controls/pop_button.h"
#include "norvo_ui/navigation/navigator.h"
#include "platform/clock.h"
#include "platform/platform_folders.h"
#include "platform/preferences.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using test::runSync;
using test::waitUntil;

const QString kEveryDayLine = QStringLiteral("Every day at 8:00 PM, file the day's photos, videos and screenshots.");

QString labelText(const QWidget* root, const QString& objectName)
{
    const auto* label = root->findChild<QLabel*>(objectName);
    return label ? label->text() : QStringLiteral("<no %1>").arg(objectName);
}

// The button a user would press, found by what it is called.
QAbstractButton* button(const QWidget* root, const QString& name, bool checkable = false)
{
    for (QAbstractButton* each : root->findChildren<QAbstractButton*>())
        if ((each->accessibleName() == name || each->text() == name) && each->isCheckable() == checkable)
            return each;
    return nullptr;
}

void click(QAbstractButton* target)
{
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

// The count at the end of an entry of the tab.
QString countOf(const QWidget* tab, const QString& entry)
{
    QAbstractButton* row = button(tab, entry);
    const auto* count = row ? row->findChild<QLabel*>(QStringLiteral("count")) : nullptr;
    return count ? count->text() : QStringLiteral("<no entry %1>").arg(entry);
}

// A row of the settings page shows while its card is open and the row is not hidden.
bool rowShown(const QWidget* page, const QString& title)
{
    QAbstractButton* row = button(page, title);
    return row && !row->isHidden();
}

class FilesSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        NorvoMotion::setEnabledForTesting(false);
        PlatformFolders::setRootForTesting(m_dir.path(QStringLiteral("support")));
        Preferences::resetInstanceForTesting();
        NorvoFolds::resetForTesting();
        PhotoFilerTab::resetLastPurgeDayForTesting();
        m_settings = std::make_unique<FilesSettings>(Preferences::instance());
        m_filer = std::make_unique<PhotoFiler>();
        m_navigator.resize(720, 900);
        m_navigator.show();
    }
    void TearDown() override
    {
        while (m_navigator.canPop())
            m_navigator.pop();
        runSync(Preferences::instance().flush());
        MediaLibrary::setInstance(nullptr);
        Preferences::resetInstanceForTesting();
        PlatformFolders::setRootForTesting({});
        NorvoFolds::resetForTesting();
        NorvoMotion::setEnabledForTesting(true);
    }

    // The home page's place for the tab: the first page of the stack.
    PhotoFilerTab* pushTab()
    {
        PhotoFiler* filer = m_filer.get();
        m_navigator.pushPage([filer] { return new PhotoFilerTab(*filer); });
        return qobject_cast<PhotoFilerTab*>(m_navigator.top()->widget());
    }
    StorageSettingsPage* pushSettings()
    {
        PhotoFiler* filer = m_filer.get();
        FilesSettings* settings = m_settings.get();
        m_navigator.pushPage([filer, settings] { return new StorageSettingsPage(*filer, *settings); });
        auto* page = qobject_cast<StorageSettingsPage*>(m_navigator.top()->widget());
        // The notification state is known once the first question is answered.
        EXPECT_TRUE(waitUntil([page] { return page->notificationsOn().has_value(); }));
        return page;
    }
    static void openCard(StorageSettingsPage* page, const char* key)
    {
        NorvoFoldCard* card = page->card(QString::fromLatin1(key));
        ASSERT_NE(card, nullptr);
        if (!card->isOpen())
            click(card->panel()->header());
        ASSERT_TRUE(card->isOpen());
    }

    // What a new run of the app finds: the store read again from disk, nothing in memory.
    void restart()
    {
        runSync(Preferences::instance().flush());
        Preferences::resetInstanceForTesting();
        NorvoFolds::resetForTesting();
        m_settings = std::make_unique<FilesSettings>(Preferences::instance());
    }

    test::TestDir m_dir;
    Navigator m_navigator;
    std::unique_ptr<FilesSettings> m_settings;
    std::unique_ptr<PhotoFiler> m_filer;
};

TEST_F(FilesSettingsTest, FirstStartOnTheDesktopShowsTheNoticeTheDailyLineAndNothingToFile)
{
    PhotoFilerTab* tab = pushTab();
    runSync(tab->start());

    EXPECT_EQ(labelText(tab, QStringLiteral("filerNotice")), QString::fromLatin1(PhotoFilerTab::kDesktopNotice));
    EXPECT_EQ(labelText(tab, QStringLiteral("filerDailyLine")), kEveryDayLine);
    auto* fileAll = tab->findChild<PopButton*>(QStringLiteral("fileAll"));
    ASSERT_NE(fileAll, nullptr);
    EXPECT_EQ(fileAll->text(), QStringLiteral("Nothing to file"));
    EXPECT_FALSE(fileAll->isEnabled());
    for (const char* entry : {"Unfiled", "Keep", "Trash"})
        EXPECT_EQ(countOf(tab, QString::fromLatin1(entry)), QStringLiteral("0")) << entry;

    tab->setBinCount(1234);
    EXPECT_EQ(countOf(tab, QStringLiteral("Trash")), QStringLiteral("1,234"));
    // Nothing is due on an empty library: no filer opened by itself.
    EXPECT_EQ(m_navigator.routes().size(), 1u);
    EXPECT_TRUE(m_filer->loaded());
}

TEST_F(FilesSettingsTest, UnfiledEntryOpensAGridThatSaysNothingHere)
{
    PhotoFilerTab* tab = pushTab();
    runSync(tab->start());
    click(button(tab, QStringLiteral("Unfiled")));

    auto* grid = qobject_cast<FilerGridPage*>(m_navigator.top()->widget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->title(), QStringLiteral("Unfiled"));
    EXPECT_TRUE(grid->emptyLabel()->isVisible());
    EXPECT_EQ(grid->emptyLabel()->text(), QStringLiteral("Nothing here."));
    EXPECT_FALSE(grid->grid()->isVisible());
}

TEST_F(FilesSettingsTest, PickingSevenOFiveShowsItInTheSummaryAndOnTheTabAtOnce)
{
    PhotoFilerTab* tab = pushTab();
    runSync(tab->start());
    StorageSettingsPage* page = pushSettings();
    openCard(page, StorageSettingsPage::kFilerCard);
    NorvoFoldCard* card = page->card(QString::fromLatin1(StorageSettingsPage::kFilerCard));
    EXPECT_EQ(card->panel()->summary(), QStringLiteral("Asks every day at 8:00 PM"));

    auto pickWith = [&](auto steps, const QString& closeWith) {
        click(button(page, QStringLiteral("Time")));
        ASSERT_TRUE(waitUntil([&] { return m_navigator.top()->kind() == Route::Kind::dialog; }));
        QWidget* dialog = m_navigator.top()->widget();
        steps(dialog);
        auto* close = dialog->findChild<QPushButton*>();
        for (QPushButton* each : dialog->findChildren<QPushButton*>())
            if (each->text() == closeWith)
                close = each;
        click(close);
        ASSERT_TRUE(waitUntil([&] { return m_navigator.top()->kind() == Route::Kind::page; }));
    };

    pickWith(
        [](QWidget* dialog) {
            click(button(dialog, QStringLiteral("Hour down")));
            for (int i = 0; i < 5; ++i)
                click(button(dialog, QStringLiteral("Minute up")));
            click(button(dialog, QStringLiteral("AM"), true));
            EXPECT_TRUE(button(dialog, QStringLiteral("AM"), true)->isChecked());
            EXPECT_FALSE(button(dialog, QStringLiteral("PM"), true)->isChecked());
            for (QLabel* digits : dialog->findChildren<QLabel*>()) {
                if (digits->accessibleName() == QStringLiteral("Hour"))
                    EXPECT_EQ(digits->text(), QStringLiteral("7"));
                if (digits->accessibleName() == QStringLiteral("Minute"))
                    EXPECT_EQ(digits->text(), QStringLiteral("05"));
            }
        },
        QStringLiteral("OK"));

    // The picked time arrives once the dialog's answer is delivered.
    EXPECT_TRUE(waitUntil([&] { return card->panel()->summary() == QStringLiteral("Asks every day at 7:05 AM"); }))
        << card->panel()->summary().toStdString();
    EXPECT_EQ(button(page, QStringLiteral("Time"))->findChildren<QLabel*>().last()->text(), QStringLiteral("7:05 AM"));
    EXPECT_EQ(labelText(tab, QStringLiteral("filerDailyLine")),
              QStringLiteral("Every day at 7:05 AM, file the day's photos, videos and screenshots."));
    runSync(Preferences::instance().flush());
    const QJsonObject stored =
        QJsonDocument::fromJson(Preferences::instance().getString(QStringLiteral("filer.state")).value_or(QString()).toUtf8())
            .object();
    EXPECT_EQ(stored.value(QStringLiteral("hour")).toInt(), 7);
    EXPECT_EQ(stored.value(QStringLiteral("minute")).toInt(), 5);

    // Cancelling after turning the hour changes nothing.
    pickWith([](QWidget* dialog) { click(button(dialog, QStringLiteral("Hour up"))); }, QStringLiteral("Cancel"));
    // A change would arrive within a few turns of the event loop; give it those turns.
    QTest::qWait(50);
    EXPECT_EQ(card->panel()->summary(), QStringLiteral("Asks every day at 7:05 AM"));
}

TEST_F(FilesSettingsTest, DailyAskSwitchHidesTheNotificationsRowAndDisablesTheTime)
{
    PhotoFilerTab* tab = pushTab();
    StorageSettingsPage* page = pushSettings();
    openCard(page, StorageSettingsPage::kFilerCard);

    // The desktop has no notification channel: the row shows, and "Allow" cannot change that.
    EXPECT_EQ(page->notificationsOn(), std::optional<bool>(false));
    EXPECT_TRUE(rowShown(page, QStringLiteral("Notifications are off")));
    EXPECT_TRUE(button(page, QStringLiteral("Time"))->isEnabled());
    click(button(page, QStringLiteral("Allow")));
    // The channel's refusal comes back within a few turns of the event loop; give it those turns.
    QTest::qWait(50);
    EXPECT_TRUE(rowShown(page, QStringLiteral("Notifications are off")));

    click(button(page, QStringLiteral("Ask every day"), true));
    EXPECT_FALSE(m_filer->askDaily());
    EXPECT_FALSE(rowShown(page, QStringLiteral("Notifications are off")));
    EXPECT_FALSE(button(page, QStringLiteral("Time"))->isEnabled());
    EXPECT_EQ(page->card(QString::fromLatin1(StorageSettingsPage::kFilerCard))->panel()->summary(), QStringLiteral("Off"));
    EXPECT_EQ(labelText(tab, QStringLiteral("filerDailyLine")), QStringLiteral("The daily ask is off (settings)."));

    // Tapping the row, not only the switch, turns it back on.
    click(button(page, QStringLiteral("Ask every day")));
    EXPECT_TRUE(m_filer->askDaily());
    EXPECT_TRUE(rowShown(page, QStringLiteral("Notifications are off")));
    EXPECT_EQ(labelText(tab, QStringLiteral("filerDailyLine")), kEveryDayLine);
}

TEST_F(FilesSettingsTest, HideHiddenSwitchWritesTheSettingAndTheSummaryFollows)
{
    StorageSettingsPage* page = pushSettings();
    openCard(page, StorageSettingsPage::kFilesCard);
    NorvoFoldCard* card = page->card(QString::fromLatin1(StorageSettingsPage::kFilesCard));
    QAbstractButton* toggle = button(page, QStringLiteral("Hide hidden files and folders"), true);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(card->panel()->summary(), QStringLiteral("Hidden files and folders hidden"));

    const QString key = QString::fromLatin1(FilesSettings::kHideHiddenKey);
    struct Case
    {
        bool hide;
        const char* summary;
    };
    for (const Case& c : {Case{false, "Hidden files and folders shown"}, Case{true, "Hidden files and folders hidden"}}) {
        SCOPED_TRACE(c.summary);
        click(toggle);
        EXPECT_EQ(toggle->isChecked(), c.hide);
        EXPECT_EQ(m_settings->hideHidden(), c.hide);
        EXPECT_EQ(Preferences::instance().getBool(key), std::optional<bool>(c.hide));
        EXPECT_EQ(card->panel()->summary(), QString::fromLatin1(c.summary));
    }
}

TEST_F(FilesSettingsTest, FoldStatesComeBackAfterARestart)
{
    StorageSettingsPage* page = pushSettings();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Settings"));
    openCard(page, StorageSettingsPage::kFilesCard);
    openCard(page, StorageSettingsPage::kTrashCard);
    click(page->card(QString::fromLatin1(StorageSettingsPage::kTrashCard))->panel()->header()); // shut again
    openCard(page, StorageSettingsPage::kFilerCard);
    m_navigator.pop();
    restart();

    page = pushSettings();
    ASSERT_TRUE(waitUntil([] { return NorvoFolds::isLoaded(); }));
    struct Case
    {
        const char* key;
        bool open;
    };
    for (const Case& c : {Case{StorageSettingsPage::kFilesCard, true}, Case{StorageSettingsPage::kFilerCard, true},
                          Case{StorageSettingsPage::kTrashCard, false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(page->card(QString::fromLatin1(c.key))->isOpen(), c.open);
        EXPECT_EQ(Preferences::instance().getBool(QStringLiteral("norvo.fold.") + QString::fromLatin1(c.key)),
                  std::optional<bool>(c.open));
    }
    // No permissions card on the desktop.
    EXPECT_EQ(page->card(QStringLiteral("files.settings.permissions")), nullptr);
}

class DailyAskTest : public FilesSettingsTest
{
protected:
    void SetUp() override
    {
        FilesSettingsTest::SetUp();
        // Three photos of the morning, and a filer that started filing at midnight.
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            const QString relative = QStringLiteral("library/Camera/") + QString::fromLatin1(name);
            m_dir.folder(QStringLiteral("library/Camera"));
            test::setTaken(test::makePicture(m_dir.path(relative), 16, 12), QDateTime(kDay, QTime(9, 0)));
        }
        m_library = std::make_unique<FolderMediaLibrary>(m_dir.path(QStringLiteral("library")));
        MediaLibrary::setInstance(m_library.get());
        const qint64 midnight = QDateTime(kDay, QTime(0, 0)).toMSecsSinceEpoch();
        Preferences::instance().setString(QStringLiteral("filer.state"),
                                          QStringLiteral("{\"since\": %1}").arg(midnight));
    }

    static inline const QDate kDay{2026, 3, 5};
    std::unique_ptr<FolderMediaLibrary> m_library;
};

TEST_F(DailyAskTest, BeforeTheTimeTheFilerStaysShutAndTheButtonCountsTheItems)
{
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
    QTest::qWait(20);
    EXPECT_EQ(m_navigator.routes().size(), 2u);

    m_navigator.pop();
    ASSERT_TRUE(waitUntil([&] { return !tab->filerOpen(); }));
    // The day's ask is done: coming back to the app the same day opens nothing.
    runSync(tab->resumed());
    EXPECT_EQ(m_navigator.routes().size(), 1u);
}

} // namespace
} // namespace norvo
