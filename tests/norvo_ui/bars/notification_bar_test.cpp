/*
 * Tests the message bar that is shown through static calls and lies over the top of the window its
 * context widget belongs to. One banner is current at a time, and the tests compare current() with
 * the banners really found in the window, so that a leftover one is noticed. Most tests move the
 * countdown by calling tick() by hand instead of waiting; one lets the real timer run. The
 * fixture's page is the context handed to show().
 */
#include <cmath>
#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "norvo_ui/bars/notification_banner.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/bars/notification_countdown.h"
#include "norvo_ui/controls/pop_button.h"
#include "support/run_sync.h"

namespace norvo {
namespace {

class NotificationBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto* layout = new QVBoxLayout(window.get());
        page = new QWidget(window.get());
        layout->addWidget(page);
        window->show();
    }

    void TearDown() override
    {
        // The banner is a child of the window and is also reachable through static calls, so it is
        // closed while the window still exists and no test leaves its banner to the next one.
        NotificationBar::dismissCurrent();
        window.reset();
    }

    // The search covers the whole tree below the window, so an old banner that is still a child is
    // counted too, even when it is no longer current().
    QList<NotificationBanner*> bannersOnScreen() const
    {
        return window->findChildren<NotificationBanner*>();
    }

    // Each tick takes 250 ms off, so 1.8 s becomes 1.3 s after two. A banner with a countdown must
    // be current at every step: the tick that ends the countdown makes current() null, and one
    // more would call through that null.
    static void tick(int times)
    {
        for (int i = 0; i < times; ++i)
            NotificationBar::current()->countdown()->tick();
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent link, so it goes when the window is reset.
    QWidget* page = nullptr;
};

TEST(NotificationBarTimeTest, GrowsWithTheMessageBetweenOneAndFourSeconds)
{
    struct Case
    {
        QString message;
        int ms;
    };
    // The time is 100 ms per code unit, held between 1000 and 4000 ms. "Saved" would give 500 and
    // is raised to 1000, 25 units give 2500, and 60 would give 6000 and are cut to 4000. In the
    // last row 10 + 2 units give 1200.
    const Case cases[] = {
        {QString(), 1000},
        {QStringLiteral("Saved"), 1000},
        {QString(25, QLatin1Char('x')), 2500},
        {QString(60, QLatin1Char('x')), 4000},
        // Counted in UTF-16 code units: the emoji is two.
        {QString(10, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x97\x91"), 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(NotificationBar::timeFor(c.message), c.ms);
    }
}

TEST_F(NotificationBarTest, ShowsAcrossTheTopOfTheWindowWithCountdownAndDismiss)
{
    NotificationBar::show(page, QStringLiteral("Moved 3 items to the Trash."));

    ASSERT_EQ(bannersOnScreen().size(), 1);
    NotificationBanner* banner = NotificationBar::current();
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
    // The corner and the full width of 800 show that the banner lies over the window and takes no
    // part in its layout, whose margins would push it inwards.
    EXPECT_EQ(banner->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(banner->width(), 800);
    EXPECT_EQ(banner->findChild<QLabel*>()->text(), QStringLiteral("Moved 3 items to the Trash."));
    EXPECT_EQ(banner->dismissButton()->text(), QStringLiteral("Dismiss"));
    EXPECT_EQ(banner->actionButton(), nullptr);
    // 27 characters: 2.7 s.
    ASSERT_TRUE(banner->countdown());
    // Seconds are rounded up, so 2.7 s reads as 3.
    EXPECT_EQ(banner->countdown()->label()->text(), QStringLiteral("3s"));
    EXPECT_EQ(banner->countdown()->label()->accessibleName(), QStringLiteral("3 seconds left"));
    EXPECT_EQ(banner->countdown()->button()->toolTip(), QStringLiteral("Pause the countdown"));

    // The banner has to follow the window's new width by itself, without another show().
    window->resize(500, 600);
    EXPECT_EQ(banner->width(), 500);
}

TEST_F(NotificationBarTest, StickyBarHasNoCountdownAndActionShowsCompactUndo)
{
    // The final true makes the bar sticky: there is no countdown at all, rather than a stopped
    // one.
    NotificationBar::show(page, QStringLiteral("Copying"), std::nullopt, {}, true);
    EXPECT_EQ(NotificationBar::current()->countdown(), nullptr);

    // An action that does nothing is enough to bring up the Undo button.
    NotificationBar::show(page, QStringLiteral("Deleted"), NotificationAction{[] {}});
    PopButton* undo = NotificationBar::current()->actionButton();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    EXPECT_TRUE(undo->isCompact());
    EXPECT_TRUE(undo->isEnabled());
}

TEST_F(NotificationBarTest, SameMessageIsNotShownOverItselfUnlessAnActionIsGiven)
{
    NotificationBar::show(page, QStringLiteral("Could not rename: a.txt"));
    NotificationBanner* first = NotificationBar::current();
    tick(2);
    // The text has 23 characters, so it starts at 2300 ms and two ticks leave 1800. If the second
    // show() restarted the countdown, the value would be back at 2300.
    const int left = first->countdown()->state().leftMs();

    NotificationBar::show(page, QStringLiteral("Could not rename: a.txt"));
    EXPECT_EQ(NotificationBar::current(), first);
    EXPECT_EQ(first->countdown()->state().leftMs(), left);
    EXPECT_TRUE(first->countdown()->isRunning());

    // The running banner has no Undo button, so the same text with an action must replace it. From
    // here the first pointer is only compared, not used, as its banner has left the window.
    NotificationBar::show(page, QStringLiteral("Could not rename: a.txt"),
                          NotificationAction{[] {}});
    ASSERT_EQ(bannersOnScreen().size(), 1);
    EXPECT_NE(NotificationBar::current(), first);
    EXPECT_TRUE(NotificationBar::current()->actionButton());
}

TEST_F(NotificationBarTest, NewMessageReplacesTheOldOneWithoutCallingItsOnDismissed)
{
    int oldDismissed = 0;
    NotificationBar::show(page, QStringLiteral("First"), std::nullopt, [&] { ++oldDismissed; });
    NotificationBar::show(page, QStringLiteral("Second"));

    const auto banners = bannersOnScreen();
    // Counted right after the second show(), with no events handled in between. The old banner
    // must leave the window's children at once; a deferred delete alone would still leave two.
    ASSERT_EQ(banners.size(), 1);
    EXPECT_EQ(banners.first()->message(), QStringLiteral("Second"));
    EXPECT_EQ(NotificationBar::lastMessage(), QStringLiteral("Second"));
    // Being replaced does not count as being dismissed, so the first message's callback stays
    // silent.
    EXPECT_EQ(oldDismissed, 0);
}

TEST_F(NotificationBarTest, DismissUndoAndTheEndOfTheCountdownEachCallTheirOwnOperation)
{
    struct Case
    {
        const char* name;
        bool withAction;
        // Looks up the current banner when it is called, because no banner exists yet while the
        // table is built.
        std::function<void()> close;
        int dismissedCalls;
        int actionCalls;
    };
    // Dismiss and Undo each call one callback and not the other. A countdown that runs out calls
    // neither, so both counts stay 0 in that row.
    const Case cases[] = {
        {"Dismiss", true,
         [] { QTest::mouseClick(NotificationBar::current()->dismissButton(), Qt::LeftButton); }, 1,
         0},
        {"Undo", true,
         [] { QTest::mouseClick(NotificationBar::current()->actionButton(), Qt::LeftButton); }, 0,
         1},
        {"countdown end", false, [] { tick(4); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int dismissed = 0;
        int acted = 0;
        std::optional<NotificationAction> action;
        if (c.withAction)
            action = NotificationAction{[&] { ++acted; }};
        NotificationBar::show(page, QStringLiteral("Renamed"), action, [&] { ++dismissed; });
        ASSERT_TRUE(NotificationBar::current());

        // In the countdown row "Renamed" has 7 characters and gets the minimum of 1000 ms, which
        // four ticks of 250 ms use up exactly.
        c.close();

        EXPECT_EQ(NotificationBar::current(), nullptr);
        EXPECT_TRUE(bannersOnScreen().isEmpty());
        EXPECT_EQ(NotificationBar::lastMessage(), QString());
        EXPECT_EQ(dismissed, c.dismissedCalls);
        EXPECT_EQ(acted, c.actionCalls);
    }
}

TEST_F(NotificationBarTest, PausedAtOnePointThreeSecondsReadsTwoSecondsUntilResumed)
{
    // 18 characters: 1.8 s, so two ticks leave 1.3 s.
    NotificationBar::show(page, QStringLiteral("Folder was created"));
    tick(2);
    NotificationCountdown* countdown = NotificationBar::current()->countdown();
    QTest::mouseClick(countdown->button(), Qt::LeftButton);

    EXPECT_FALSE(countdown->isRunning());
    // 1.3 s left is rounded up to 2, and the pause must not change that figure.
    EXPECT_EQ(countdown->label()->text(), QStringLiteral("2s"));
    EXPECT_EQ(countdown->label()->accessibleName(), QStringLiteral("Paused, 2 seconds left"));
    EXPECT_EQ(countdown->button()->toolTip(), QStringLiteral("Resume the countdown"));

    QTest::mouseClick(countdown->button(), Qt::LeftButton);
    EXPECT_TRUE(countdown->isRunning());
    EXPECT_EQ(countdown->label()->accessibleName(), QStringLiteral("2 seconds left"));
    EXPECT_EQ(countdown->button()->toolTip(), QStringLiteral("Pause the countdown"));
    // Resuming goes on from the 1.3 s that were left. A fresh start from 1.8 s would still read 2s
    // after these two ticks.
    tick(2); // 0.8 s
    EXPECT_EQ(countdown->label()->text(), QStringLiteral("1s"));
}

TEST_F(NotificationBarTest, HoveringThePauseButtonKeepsItsIconInSight)
{
    NotificationBar::show(page, QStringLiteral("Folder was created"));
    QToolButton* button = NotificationBar::current()->countdown()->button();
    ASSERT_TRUE(test::handlePosted());
    const QImage resting = button->grab().toImage();
    QTest::mouseMove(button, button->rect().center());
    // The move takes effect through events, so the second picture has to wait until the button
    // knows the pointer is over it.
    ASSERT_TRUE(test::waitUntil([&] { return button->underMouse(); }));
    const QImage hovered = button->grab().toImage();

    // The hover is a light touch on the bar, never a panel of its own: the
    // corners stay the bar's colour and the icon keeps its contrast.
    const QColor bar = resting.pixelColor(1, 1);
    EXPECT_LT(std::abs(hovered.pixelColor(1, 1).lightnessF() - bar.lightnessF()), 0.05);
    const QColor middle = hovered.pixelColor(hovered.width() / 2, hovered.height() / 2 - 6);
    // Takes the pixel 6 above the centre as the reference and looks for the largest difference in
    // lightness from it, on a scale of 0 to 1. An icon that melts into the hover would leave this
    // near 0.
    qreal iconContrast = 0;
    for (int y = 0; y < hovered.height(); ++y)
        for (int x = 0; x < hovered.width(); ++x)
            iconContrast = std::max<qreal>(iconContrast, std::abs(hovered.pixelColor(x, y).lightnessF() - middle.lightnessF()));
    EXPECT_GT(iconContrast, 0.4) << "the icon is lost in the hover";
}

TEST_F(NotificationBarTest, RealTimerTakesTheBarAwayAfterItsTime)
{
    // Four characters give the minimum of 1 s. No tick() is called, so only the real timer can
    // close the bar, and the limit of 4 s leaves room for a slow machine.
    NotificationBar::show(page, QStringLiteral("Done"));
    ASSERT_TRUE(NotificationBar::current());
    EXPECT_TRUE(test::waitUntil([] { return NotificationBar::current() == nullptr; },
                                std::chrono::seconds(4)));
}

TEST_F(NotificationBarTest, WithoutAContextNothingIsShown)
{
    // A null context is allowed and shows nothing.
    NotificationBar::show(nullptr, QStringLiteral("Nowhere"));
    EXPECT_EQ(NotificationBar::current(), nullptr);
    EXPECT_TRUE(bannersOnScreen().isEmpty());
}

TEST_F(NotificationBarTest, AnAnchorOnScreenPlacesTheBarUnderIt)
{
    auto* strip = new QWidget(page);
    strip->setGeometry(0, 100, 800, 40);
    strip->show();
    NotificationBar::addAnchor(strip, true);
    NotificationBar::show(page, QStringLiteral("Anchored"));
    const int top = NotificationBar::current()->y();
    // The strip sits at y = 100 within the page, and the layout shifts the page inside the window,
    // so its top is mapped to the window first. Then come the strip's height of 40 and a gap of 8.
    const int expected = strip->mapTo(window.get(), QPoint(0, 0)).y() + 40 + 8;
    // Anchors are registered through static calls, so this one is taken out before the strip is
    // used again below.
    NotificationBar::removeAnchor(strip);

    EXPECT_EQ(top, expected);
    strip->hide();
    NotificationBar::addAnchor(strip, true);
    // A hidden anchor may be registered, but it gives no position.
    EXPECT_EQ(NotificationBar::anchorTop(window.get()), std::nullopt);
    NotificationBar::removeAnchor(strip);
}

} // namespace
} // namespace norvo
