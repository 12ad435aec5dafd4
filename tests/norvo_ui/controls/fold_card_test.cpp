/*
 * Checks that a tap on the header folds a card, that its state survives a restart through the
 * preferences store, and when the panel shows its summary and alert. Each test works in a folder
 * of its own, with the Preferences instance and the NorvoFolds state reset before and after it.
 * Cards are driven by mouse clicks on the header, and the outcome is read from the card, from
 * NorvoFolds, from the accessibility node or from rendered pixels.
 */
#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "controls_support.h"
#include "norvo_ui/controls/norvo_fold_card.h"
#include "norvo_ui/controls/norvo_folds.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/controls/norvo_panel.h"
#include "norvo_ui/controls/norvo_panel_header.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/platform_folders.h"
#include "platform/preferences.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using test::runSync;

QLabel* bodyText()
{
    return new QLabel(QStringLiteral("Show hidden files"));
}

class FoldCardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests read isOpen and the child's visibility right after a click, without waiting,
        // so no fold may still be in motion.
        NorvoMotion::setEnabledForTesting(false);
        ASSERT_TRUE(test::loadSymbolFont());
        // The root moves to the test folder before the store is reset, so the next Preferences
        // instance is made with that folder in place.
        PlatformFolders::setRootForTesting(m_dir.path());
        Preferences::resetInstanceForTesting();
        NorvoFolds::resetForTesting();
    }
    void TearDown() override
    {
        // Flushing comes first, while the instance still exists and the root still points at the
        // test folder, so that no pending write is dropped or lands under the restored root.
        runSync(Preferences::instance().flush());
        Preferences::resetInstanceForTesting();
        PlatformFolders::setRootForTesting({});
        NorvoFolds::resetForTesting();
        NorvoMotion::setEnabledForTesting(true);
    }

    // What a new run of the app finds: the store read again from disk, nothing in memory.
    void restart()
    {
        // A change still waiting to be written could be lost with the instance, and the restarted
        // store would then not find it on disk.
        runSync(Preferences::instance().flush());
        Preferences::resetInstanceForTesting();
        NorvoFolds::resetForTesting();
    }

    static std::unique_ptr<NorvoFoldCard> card(const QString& key)
    {
        auto made = std::make_unique<NorvoFoldCard>(key, QStringLiteral("folder"), QStringLiteral("Files"), bodyText());
        // The size is set once, from the hint at creation, and the card is shown because isVisible
        // on its child is false as long as the card itself is hidden.
        made->resize(360, made->sizeHint().height());
        made->show();
        return made;
    }

    static void tapHeader(NorvoFoldCard& c)
    {
        NorvoPanelHeader* header = c.panel()->header();
        QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
    }

    test::TestDir m_dir;
};

TEST_F(FoldCardTest, ComesBackAfterARestartInTheLastStateAndUntouchedCardsStartClosed)
{
    {
        // The inner scope destroys both cards before the restart, so only the store can carry
        // their state over.
        auto files = card(QStringLiteral("files.settings.files"));
        auto trash = card(QStringLiteral("files.settings.trash"));
        EXPECT_FALSE(files->isOpen());
        tapHeader(*files);
        tapHeader(*trash);
        tapHeader(*trash); // opened and closed again
        EXPECT_TRUE(files->isOpen());
        EXPECT_FALSE(trash->isOpen());
        EXPECT_TRUE(files->panel()->child()->isVisible());
    }
    restart();
    // The stored key is the card's key behind the prefix "norvo.fold.". It is read before any new
    // card exists, so the value can only come from the first run.
    EXPECT_EQ(Preferences::instance().getBool(QStringLiteral("norvo.fold.files.settings.files")), true);

    auto files = card(QStringLiteral("files.settings.files"));
    auto trash = card(QStringLiteral("files.settings.trash"));
    auto untouched = card(QStringLiteral("files.settings.permissions"));
    // The stored folds may arrive after the cards are built, so the open states are read only once
    // loading is done.
    ASSERT_TRUE(test::waitUntil([] { return NorvoFolds::isLoaded(); }));
    EXPECT_TRUE(files->isOpen());
    EXPECT_TRUE(files->panel()->child()->isVisible());
    EXPECT_FALSE(trash->isOpen());
    EXPECT_FALSE(untouched->isOpen());
    EXPECT_FALSE(untouched->panel()->child()->isVisible());
}

TEST_F(FoldCardTest, StoredEntriesThatAreNotBooleansAreIgnored)
{
    // The string "true" and the integer 1 could both pass for true in a lenient read. Only the
    // third entry, a real boolean, may open its card.
    Preferences::instance().setString(QStringLiteral("norvo.fold.files.settings.trash"), QStringLiteral("true"));
    Preferences::instance().setInt(QStringLiteral("norvo.fold.files.settings.files"), 1);
    Preferences::instance().setBool(QStringLiteral("norvo.fold.files.settings.photo_filer"), true);
    restart();

    runSync(NorvoFolds::load());
    EXPECT_FALSE(NorvoFolds::isOpen(QStringLiteral("files.settings.trash")));
    EXPECT_FALSE(NorvoFolds::isOpen(QStringLiteral("files.settings.files")));
    EXPECT_TRUE(NorvoFolds::isOpen(QStringLiteral("files.settings.photo_filer")));
    EXPECT_FALSE(card(QStringLiteral("files.settings.trash"))->isOpen());
}

TEST_F(FoldCardTest, AGivenOpenWinsOverTheStoreAndTapsStillRemember)
{
    // The store says closed while the constructor below is given true, so the two sources disagree
    // and the card shows which one wins.
    runSync(NorvoFolds::set(QStringLiteral("files.settings.permissions"), false));
    NorvoFoldCard forced(QStringLiteral("files.settings.permissions"), QStringLiteral("lock"),
                         QStringLiteral("Permissions"), bodyText(), true);
    forced.show();
    EXPECT_TRUE(forced.isOpen());
    forced.setOpen(false);
    EXPECT_FALSE(forced.isOpen());
    EXPECT_FALSE(NorvoFolds::isOpen(QStringLiteral("files.settings.permissions")));
    // The stored value has been false up to here, so the tap has to write true for the last check
    // to hold.
    tapHeader(forced);
    EXPECT_TRUE(forced.isOpen());
    EXPECT_TRUE(NorvoFolds::isOpen(QStringLiteral("files.settings.permissions")));
}

TEST_F(FoldCardTest, HeaderIsOneButtonMarkedExpandedWhileOpen)
{
    auto files = card(QStringLiteral("files.settings.files"));
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(files->panel()->header());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Files"));
    // Without child nodes, assistive tools meet the header as a single button rather than as
    // several parts.
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_FALSE(node->state().expanded);
    tapHeader(*files);
    // The node fetched before the tap is read again, so its state has to follow the card and not
    // be a copy from the time of the query.
    EXPECT_TRUE(node->state().expanded);
}

// Error-coloured pixels right of the badge, where the summary line lies.
int errorPixels(const QImage& image, const QRect& header, const QColor& error)
{
    // The first 60 columns are skipped to leave out the badge. A tolerance of 10 steps per channel
    // counts pixels close to the full error colour and drops the paler edges of glyphs.
    int count = 0;
    for (int y = header.top(); y <= header.bottom(); ++y)
        for (int x = header.left() + 60; x <= header.right(); ++x)
            count += test::near(image.pixelColor(x, y), error, 10) ? 1 : 0;
    return count;
}

TEST_F(FoldCardTest, SummaryShowsWhileClosedAndAnAlertShowsEvenWhileOpen)
{
    struct Case
    {
        bool open;
        bool alert;
        bool summaryShown;
    };
    // The summary is shown when the panel is closed or has an alert, so of the four combinations
    // only open without an alert hides it.
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, true}, {true, true, true}};
    const QColor error = ThemeController::current().scheme.error;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << " alert " << c.alert);
        NorvoPanel panel(QStringLiteral("lock"), QStringLiteral("Permissions"), bodyText());
        panel.setSummary(QStringLiteral("Access to files is missing"));
        panel.setAlert(c.alert);
        panel.setOpen(c.open);
        panel.resize(360, 200);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(panel.header());
        EXPECT_EQ(node->text(QAccessible::Description).isEmpty(), !c.summaryShown);
        const QImage image = test::snapshot(&panel);
        // The image covers the whole panel, so the header's rectangle is mapped into panel
        // coordinates before its pixels are counted.
        const QRect header(panel.header()->mapTo(&panel, QPoint(0, 0)), panel.header()->size());
        // The red warning: the outlined error symbol and the bold error-coloured text.
        const int red = errorPixels(image, header, error);
        // The limit of 40 pixels keeps a few chance matches from counting as an alert, and the
        // count is printed on failure.
        EXPECT_EQ(red > 40, c.alert) << red;
    }
}

} // namespace
} // namespace norvo
