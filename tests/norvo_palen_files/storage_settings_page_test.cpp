/*
 * Checks that a choice made on StorageSettingsPage reaches the places that depend on it: the
 * summary of its fold card, the Photo Filer tab below it, the stored Preferences and a page built
 * after a restart. The fixture supplies the filer, the navigator and one FilesSettings, and the
 * page works on those same objects, so a test can click on the page and read the result elsewhere.
 * Cards start from reset fold states, so a test opens the card it needs before using its rows.
 * Answers from dialogs and from the library arrive later and are waited for.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "norvo_filer/ui/photo_filer_tab_fixture.h"
#include "norvo_files/services/files_settings.h"
#include "norvo_media_library/desktop_media_library.h"
#include "norvo_palen_files/storage_settings_page.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/controls/norvo_fold_card.h"
#include "norvo_ui/controls/norvo_folds.h"
#include "norvo_ui/controls/norvo_panel.h"
#include "norvo_ui/controls/norvo_panel_header.h"
#include "norvo_ui/hints/hint.h"
#include "norvo_ui/hints/hints_finder.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/preferences.h"
#include "support/desktop_folders.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using test::button;
using test::click;
using test::handlePosted;
using test::labelText;
using test::runSync;
using test::waitUntil;

const QString kEveryDayLine = QStringLiteral("Every day at 8:00 PM, file the day's photos, videos and screenshots.");

// A row of the settings page shows while its card is open and the row is not hidden.
bool rowShown(const QWidget* page, const QString& title)
{
    // isHidden() reads the row's own flag and not whether its parents are on show, so the state of
    // the card is not seen here and the caller opens the card first. A title that matches no row
    // counts as not shown.
    QAbstractButton* row = button(page, title);
    return row && !row->isHidden();
}

// The settings page over the home page's Photo Filer tab, whose lines follow the page's choices.
class FilesSettingsTest : public test::PhotoFilerTabTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since it prepares the filer and navigator that pushSettings() uses.
        // The fold states are static and would otherwise carry over from the test before.
        PhotoFilerTabTest::SetUp();
        NorvoFolds::resetForTesting();
        m_settings = std::make_unique<FilesSettings>(Preferences::instance());
    }
    void TearDown() override
    {
        // m_settings is not released here but with the fixture, so pages that still refer to it
        // while the base tears down find it alive.
        PhotoFilerTabTest::TearDown();
        NorvoFolds::resetForTesting();
    }

    StorageSettingsPage* pushSettings()
    {
        // The builder lambda captures plain pointers to the two objects, not the fixture. The page
        // gets references, so the filer and the settings have to outlive it.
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
        // A click on the header flips the card, so it is sent only to a closed one; calling this
        // for a card that is already open changes nothing. The ASSERT macros need a function that
        // returns void, and a failure leaves only this helper, not the test that called it.
        NorvoFoldCard* card = page->card(QString::fromLatin1(key));
        ASSERT_NE(card, nullptr);
        if (!card->isOpen())
            click(card->panel()->header());
        ASSERT_TRUE(card->isOpen());
    }

    // What a new run of the app finds: the store read again from disk, nothing in memory.
    void restart()
    {
        // The order matters: what is still unsaved has to reach the disk before the instance is
        // dropped. The settings are then made anew, because the old ones were built on the dropped
        // instance. A page that uses the old settings has to be popped before this is called.
        runSync(Preferences::instance().flush());
        Preferences::resetInstanceForTesting();
        NorvoFolds::resetForTesting();
        m_settings = std::make_unique<FilesSettings>(Preferences::instance());
    }

    std::unique_ptr<FilesSettings> m_settings;
};

TEST_F(FilesSettingsTest, APickedTimeShowsInTheSummaryAndOnTheTabAtOnce)
{
    // The tab is pushed first and stays beneath the settings page, so its line can be read while
    // the page above it changes the time.
    PhotoFilerTab* tab = pushTab();
    runSync(tab->start());
    StorageSettingsPage* page = pushSettings();
    openCard(page, StorageSettingsPage::kFilerCard);
    NorvoFoldCard* card = page->card(QString::fromLatin1(StorageSettingsPage::kFilerCard));
    EXPECT_EQ(card->panel()->summary(), QStringLiteral("Asks every day at 8:00 PM"));

    // Opens the time dialog, lets the steps work on it and closes it with the named button. Both
    // waits look at the kind of the top route: a dialog once it has opened, a page again once it
    // has gone. The dialog pointer is of no use after that.
    auto pickWith = [&](auto steps, const QString& closeWith) {
        click(button(page, QStringLiteral("Time")));
        ASSERT_TRUE(waitUntil([&] { return m_navigator.top()->kind() == Route::Kind::dialog; }));
        QWidget* dialog = m_navigator.top()->widget();
        steps(dialog);
        auto* close = dialog->findChild<QPushButton*>();
        // The dialog holds several push buttons, so the one to press is picked by its text, "OK"
        // or "Cancel".
        for (QPushButton* each : dialog->findChildren<QPushButton*>())
            if (each->text() == closeWith)
                close = each;
        click(close);
        ASSERT_TRUE(waitUntil([&] { return m_navigator.top()->kind() == Route::Kind::page; }));
    };

    pickWith(
        [](QWidget* dialog) {
            // From 8:00 PM, one step down gives hour 7, five steps of one minute give 05, and AM
            // replaces PM, which makes 7:05 AM.
            click(button(dialog, QStringLiteral("Hour down")));
            for (int i = 0; i < 5; ++i)
                click(button(dialog, QStringLiteral("Minute up")));
            click(button(dialog, QStringLiteral("AM"), true));
            EXPECT_TRUE(button(dialog, QStringLiteral("AM"), true)->isChecked());
            EXPECT_FALSE(button(dialog, QStringLiteral("PM"), true)->isChecked());
            // The digits are plain labels that differ only in what they show, so they are told
            // apart by their accessible names. The hour has no leading zero, the minute has one.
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
    // The row's last label holds the value; the ones before it belong to the title.
    EXPECT_EQ(button(page, QStringLiteral("Time"))->findChildren<QLabel*>().last()->text(), QStringLiteral("7:05 AM"));
    EXPECT_EQ(labelText(tab, QStringLiteral("filerDailyLine")),
              QStringLiteral("Every day at 7:05 AM, file the day's photos, videos and screenshots."));
    runSync(Preferences::instance().flush());
    // A missing entry becomes an empty object here, whose hour and minute read as 0, so the checks
    // for 7 and 5 fail instead of passing by chance.
    const QJsonObject stored =
        QJsonDocument::fromJson(Preferences::instance().getString(QStringLiteral("filer.state")).value_or(QString()).toUtf8())
            .object();
    EXPECT_EQ(stored.value(QStringLiteral("hour")).toInt(), 7);
    EXPECT_EQ(stored.value(QStringLiteral("minute")).toInt(), 5);

    // Cancelling after turning the hour changes nothing.
    pickWith([](QWidget* dialog) { click(button(dialog, QStringLiteral("Hour up"))); }, QStringLiteral("Cancel"));
    // The dialog's answer reaches the page through one queued event, as with OK above.
    ASSERT_TRUE(handlePosted());
    EXPECT_EQ(card->panel()->summary(), QStringLiteral("Asks every day at 7:05 AM"));
}

TEST_F(FilesSettingsTest, EveryLabelledControlOnThePageExplainsItselfInTheHints)
{
    StorageSettingsPage* page = pushSettings();
    openCard(page, StorageSettingsPage::kFilesCard);
    openCard(page, StorageSettingsPage::kFilerCard);
    // Until a card has grown open, its rows lie under the card below it.
    NorvoFoldCard* filer = page->card(QString::fromLatin1(StorageSettingsPage::kFilerCard));
    QAbstractButton* time = button(page, QStringLiteral("Time"));
    // Both bottom edges are mapped to the page so that they can be compared. With a card at y 300
    // that has grown to a height of 200, the edge lies at 500, and a Time row ending at 480 is
    // clear of the card below.
    ASSERT_TRUE(waitUntil([&] {
        return filer->mapTo(page, QPoint(0, filer->height())).y() >=
               time->mapTo(page, QPoint(0, time->height())).y();
    }));
    ASSERT_TRUE(handlePosted());
    // The messages are collected once for the whole page; each control is then looked up in this
    // list by its tooltip.
    QStringList messages;
    for (const Hint& hint : HintsFinder::find(page))
        messages << hint.message;
    const QRect window = page->window()->rect();
    int labelled = 0;
    // Every button on the page is tried, so a control added later is covered without being named
    // here.
    for (QAbstractButton* control : page->findChildren<QAbstractButton*>()) {
        const QRect at(control->mapTo(page->window(), QPoint(0, 0)), control->size());
        const auto labels = control->findChildren<QLabel*>();
        // Rows carry their words in child labels and leave their own text empty, so both places
        // are looked at.
        const bool hasLabel = !control->text().isEmpty() ||
                              std::any_of(labels.begin(), labels.end(),
                                          [](const QLabel* l) { return !l->text().isEmpty(); });
        // contains() wants the whole rectangle, so a control that the window's edge cuts through
        // is left out, as are those that are not visible or have no words.
        if (!control->isVisible() || !hasLabel || !window.contains(at))
            continue;
        // Counted so that the loop cannot pass by having skipped everything; the total is compared
        // with a minimum at the end.
        ++labelled;
        // A switch explains itself through the row it sits in, which flips it too.
        QWidget* explained = control;
        // The climb goes from the control to its nearest ancestor with a tooltip. It stops at the
        // page, and a tooltip on the page itself does not count, since it would explain every
        // control alike.
        while (explained && explained->toolTip().isEmpty() && explained != page)
            explained = explained->parentWidget();
        ASSERT_TRUE(explained && explained != page)
            << control->metaObject()->className() << " " << control->text().toStdString() << " "
            << (labels.isEmpty() ? std::string() : labels.first()->text().toStdString());
        EXPECT_TRUE(messages.contains(explained->toolTip()))
            << control->text().toStdString() << " / " << messages.join(" | ").toStdString();
    }
    // The card headers and the rows, switches and button of the two open cards.
    EXPECT_GE(labelled, 8);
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
    // Whatever the channel's refusal queued has run.
    ASSERT_TRUE(handlePosted());
    EXPECT_TRUE(rowShown(page, QStringLiteral("Notifications are off")));

    // The row and its switch answer to the same title. Passing true reaches the switch, and
    // leaving it out reaches the row.
    click(button(page, QStringLiteral("Ask every day"), true));
    EXPECT_FALSE(m_filer->askDaily());
    // The row asks for notifications only on behalf of the daily ask, so it goes away with it,
    // although notifications are still off.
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
    // With nothing stored yet the setting is on, which is why the first click below has to turn it
    // off.
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(card->panel()->summary(), QStringLiteral("Hidden files and folders hidden"));

    const QString key = QString::fromLatin1(FilesSettings::kHideHiddenKey);
    struct Case
    {
        bool hide;
        const char* summary;
    };
    // Each pass is one click that flips the switch, so the order of the cases counts: on to off,
    // then off to on. Swapping them would make both fail.
    for (const Case& c : {Case{false, "Hidden files and folders shown"}, Case{true, "Hidden files and folders hidden"}}) {
        SCOPED_TRACE(c.summary);
        click(toggle);
        EXPECT_EQ(toggle->isChecked(), c.hide);
        EXPECT_EQ(m_settings->hideHidden(), c.hide);
        // Comparing with a filled optional shows that going back to the starting value writes true
        // and does not just drop the entry.
        EXPECT_EQ(Preferences::instance().getBool(key), std::optional<bool>(c.hide));
        EXPECT_EQ(card->panel()->summary(), QString::fromLatin1(c.summary));
    }
}

TEST_F(FilesSettingsTest, ASwitchThatIsOnShowsACheckMarkInItsThumb)
{
    StorageSettingsPage* page = pushSettings();
    openCard(page, StorageSettingsPage::kFilesCard);
    QAbstractButton* toggle = button(page, QStringLiteral("Hide hidden files and folders"), true);
    ASSERT_NE(toggle, nullptr);
    // The thumb sits at the "on" end: the mark is drawn in the primary colour on it.
    const auto markPixels = [&] {
        // The grabbed image is in device pixels while the widget's size is in logical ones, so the
        // positions below are multiplied by the device pixel ratio.
        const QImage shot = toggle->grab().toImage();
        const QColor primary = ThemeController::current().scheme.primary;
        const qreal dpr = shot.devicePixelRatio();
        // The thumb's centre is half the switch's height in from the right edge. For a switch of
        // 52 by 32 at a ratio of 2 that is (52 - 16) * 2 = 72, and with a half width of 16 the
        // columns 56 to 87 are searched.
        const int cx = int((toggle->width() - toggle->height() / 2.0) * dpr);
        const int half = int(8 * dpr);
        int count = 0;
        for (int y = shot.height() / 2 - half; y < shot.height() / 2 + half; ++y)
            for (int x = cx - half; x < cx + half; ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Smoothed edges mix the mark with the thumb, so a pixel counts when each channel
                // is within 30 of the primary colour.
                if (std::abs(c.red() - primary.red()) < 30 && std::abs(c.green() - primary.green()) < 30 &&
                    std::abs(c.blue() - primary.blue()) < 30)
                    ++count;
            }
        return count;
    };
    ASSERT_TRUE(toggle->isChecked());
    EXPECT_GT(markPixels(), 10);
    // The same spot is searched after the click, although the thumb has left it, so the zero below
    // covers the "on" end of the switch.
    click(toggle);
    ASSERT_FALSE(toggle->isChecked());
    EXPECT_EQ(markPixels(), 0) << "no icon while off";
    click(toggle);
}

TEST_F(FilesSettingsTest, FoldStatesComeBackAfterARestart)
{
    StorageSettingsPage* page = pushSettings();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Settings"));
    openCard(page, StorageSettingsPage::kFilesCard);
    // Opened and shut again so that a false is stored for this card. A card never touched would
    // also be closed after the restart, but without an entry to compare.
    openCard(page, StorageSettingsPage::kTrashCard);
    click(page->card(QString::fromLatin1(StorageSettingsPage::kTrashCard))->panel()->header()); // shut again
    openCard(page, StorageSettingsPage::kFilerCard);
    // The page refers to the settings that restart() replaces, so it has to go first.
    m_navigator.pop();
    restart();

    page = pushSettings();
    // The fold states are read from the store after the page is built, so asking the cards before
    // this could still find the state they start with.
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
        // Each fold is kept under its card's key with "norvo.fold." in front. The check reads the
        // entry itself, so it does not rest on what the card shows.
        EXPECT_EQ(Preferences::instance().getBool(QStringLiteral("norvo.fold.") + QString::fromLatin1(c.key)),
                  std::optional<bool>(c.open));
    }
    // No permissions card on the desktop.
    EXPECT_EQ(page->card(QStringLiteral("files.settings.permissions")), nullptr);
}

} // namespace
} // namespace norvo

namespace norvo {
namespace {

// With the user's own folders as the library, the texts that speak of a
// phone say where the photos are instead, and the folders are a setting.
TEST_F(FilesSettingsTest, TheDesktopLibrarysFoldersAreListedAndTheTextsSpeakOfThisComputer)
{
    // The folders are made on disk under a home of the test's own, so the library lists these two
    // and not those of whoever runs the test.
    test::TestDir dir;
    const QString home = dir.folder(QStringLiteral("home"));
    dir.folder(QStringLiteral("home/Pictures"));
    dir.folder(QStringLiteral("home/Videos"));
    const test::DesktopFolders desktopFolders(home);
    DesktopMediaLibrary library(Preferences::instance());
    // The library has to be in place before the tab and the page are pushed, because their texts
    // depend on which library they find. The global pointer refers to a local object here.
    MediaLibrary::setInstance(&library);

    PhotoFilerTab* tab = pushTab();
    runSync(tab->start());
    EXPECT_EQ(labelText(tab, QStringLiteral("filerNotice")),
              QStringLiteral("Photos and videos from Pictures and Videos, on this computer. "
                             "Change the folders in Settings."));
    // Looks the label up anew on each call, so it gives the text as it is now. Without a label
    // that starts with "Kept" it gives an empty string, which fails the comparison.
    const auto keepLine = [tab] {
        for (QLabel* label : tab->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Kept")))
                return label->text();
        return QString();
    };
    EXPECT_EQ(keepLine(), QStringLiteral("Kept, where they are on this computer"));

    StorageSettingsPage* page = pushSettings();
    openCard(page, StorageSettingsPage::kLibraryCard);
    NorvoFoldCard* card = page->card(QString::fromLatin1(StorageSettingsPage::kLibraryCard));
    EXPECT_EQ(card->panel()->summary(), QStringLiteral("Pictures, Videos"));
    EXPECT_EQ(labelText(page, QStringLiteral("trashExplanation")),
              QStringLiteral("Photos and videos deleted in the Photo Filer go to the Trash of their drive and stay "
                             "there for a week, then are deleted for good, all at once."));

    // Removing a folder takes it out of the library, the summary and the
    // tab's notice; the folder itself stays.
    QAbstractButton* videosRow = button(page, QStringLiteral("Videos"));
    ASSERT_NE(videosRow, nullptr);
    // The row is a button itself, and the push button inside it is the one that removes the
    // folder.
    auto* remove = videosRow->findChild<QPushButton*>();
    ASSERT_NE(remove, nullptr);
    click(remove);
    // The whole list is compared, so this also shows that Pictures was kept. The card's summary
    // and the tab's notice follow in their own time and are waited for one by one.
    ASSERT_TRUE(waitUntil([&] { return library.folders() == QStringList{home + QStringLiteral("/Pictures")}; }));
    EXPECT_TRUE(waitUntil([&] { return card->panel()->summary() == QStringLiteral("Pictures"); }));
    EXPECT_TRUE(waitUntil([&] {
        return labelText(tab, QStringLiteral("filerNotice")) ==
               QStringLiteral("Photos and videos from Pictures, on this computer. Change the folders in Settings.");
    }));
    EXPECT_TRUE(dir.exists(QStringLiteral("home/Videos")));

    // A chosen keep folder is what the Keep entry names.
    m_filer->setKeepFolder(home + QStringLiteral("/Pictures/Kept"));
    // The folder is named from the home folder on: home/Pictures/Kept is shown as "Pictures/Kept".
    EXPECT_EQ(keepLine(), QStringLiteral("Kept in Pictures/Kept"));
    // The library is destroyed when the test returns, so the global pointer must be cleared before
    // that.
    MediaLibrary::setInstance(nullptr);
}

} // namespace
} // namespace norvo
