/*
 * Drives the hints overlay through a real window: a navigator holds one page, tests put tool
 * buttons with tooltips on it, and showing the hints pushes an overlay route whose bubbles,
 * numbered badges, leftover box and close pill are read back as child widgets. HintsOverlay::show
 * returns a task that ends once the overlay has closed, so a test keeps it, sends the closing
 * input and only then waits for it with a limit. Animation is a process-wide setting, switched off
 * before each test and on again afterwards, which lets a test look for the closed overlay right
 * after the input.
 */
#include <algorithm>
#include <memory>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "norvo_ui/bars/hints_launcher.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/hints/hint_badge.h"
#include "norvo_ui/hints/hint_bubble.h"
#include "norvo_ui/hints/hints_close_pill.h"
#include "norvo_ui/hints/hints_leftover_box.h"
#include "norvo_ui/hints/hints_overlay.h"
#include "norvo_ui/navigation/navigator.h"
#include "support/run_sync.h"

namespace norvo {
namespace {

using test::runSync;
using test::waitUntil;

class HintsOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModalOverlay::setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto* layout = new QVBoxLayout(window.get());
        // The margin gives the navigator another origin than the window: a control at y 8 of the
        // page lies at y 48 of the window. A hint rectangle measured from the window would
        // therefore not equal the (8, 8) expected below.
        layout->setContentsMargins(0, 40, 0, 0);
        navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        // The builder stores the page it makes in the fixture, where button() takes it as the
        // default parent and the tests hand it to HintsOverlay::show.
        navigator->pushPage([this] { return page = new QWidget; });
        window->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The message bar is reached through static calls, so one raised by a test is dismissed
        // while its window still exists and does not carry over into the next test.
        NotificationBar::dismissCurrent();
        window.reset();
        ModalOverlay::setAnimationsEnabled(true);
    }

    // Shows the button explicitly, since a child added to a parent that is already visible stays
    // hidden until it is shown, and a hidden control gets no hint.
    QToolButton* button(const QString& tip, QRect geometry, QWidget* parent = nullptr)
    {
        auto* b = new QToolButton(parent ? parent : page);
        b->setToolTip(tip);
        b->setGeometry(geometry);
        b->show();
        return b;
    }

    // "Go back" is made first, and the labelling test expects it as the first hint. The spot (600,
    // 450) stays free for the tap on the dimmed page.
    void addControls()
    {
        button(QStringLiteral("Go back"), QRect(8, 8, 40, 40));
        button(QStringLiteral("Search this folder"), QRect(300, 8, 200, 40));
        button(QStringLiteral("Show hints"), QRect(750, 8, 40, 40));
        button(QStringLiteral("New folder"), QRect(380, 300, 40, 40));
        QApplication::processEvents();
    }

    // Gives null unless the overlay is the topmost route, so null after an input means that it has
    // closed.
    HintsOverlay* overlay() const
    {
        Route* top = navigator->top();
        if (!top || top->kind() != Route::Kind::hintsOverlay)
            return nullptr;
        return qobject_cast<HintsOverlay*>(top->widget());
    }

    static QStringList bubbleTexts(const HintsOverlay* o)
    {
        QStringList texts;
        for (const HintBubble* b : o->findChildren<HintBubble*>())
            texts << b->message();
        // findChildren follows the child order, which changes when a bubble is raised; sorting
        // makes the list comparable with a fixed one.
        texts.sort();
        return texts;
    }

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    QWidget* page = nullptr;
};

TEST_F(HintsOverlayTest, APageWithoutTooltipsSaysSoInTheMessageBarAndShowsNoOverlay)
{
    button(QString(), QRect(8, 8, 40, 40));
    button(QStringLiteral("Hidden"), QRect(60, 8, 40, 40))->hide();
    // With nothing to label there is no overlay to close, so the task has to end by itself within
    // the limit.
    runSync(HintsOverlay::show(page), std::chrono::seconds(2));
    EXPECT_EQ(NotificationBar::lastMessage(), QStringLiteral("No hints on this screen."));
    EXPECT_NE(NotificationBar::current(), nullptr);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(navigator->routes().size(), 1u);
}

TEST_F(HintsOverlayTest, LabelsEveryVisibleControlWithABubbleAndOffersTheClosePill)
{
    addControls();
    auto shown = HintsOverlay::show(page);
    HintsOverlay* o = overlay();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->geometry(), navigator->rect());
    EXPECT_EQ(o->accessibleName(), QStringLiteral("Close hints"));
    EXPECT_EQ(bubbleTexts(o),
              (QStringList{QStringLiteral("Go back"), QStringLiteral("New folder"),
                           QStringLiteral("Search this folder"), QStringLiteral("Show hints")}));
    EXPECT_TRUE(o->findChildren<HintBadge*>().isEmpty());
    EXPECT_TRUE(o->findChildren<HintsLeftoverBox*>().isEmpty());

    // Targets are in the overlay's coordinates; no bubble hides its control.
    ASSERT_EQ(o->hints().size(), 4u);
    EXPECT_EQ(o->hints()[0].rect, QRect(8, 8, 40, 40));
    for (const HintBubble* b : o->findChildren<HintBubble*>()) {
        // Each bubble is held against all the targets, not just its own, since it may not cover a
        // neighbouring control either.
        for (const Hint& h : o->hints())
            EXPECT_FALSE(b->geometry().intersects(h.rect)) << b->message().toStdString();
    }

    auto* pill = o->findChild<HintsClosePill*>();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), QStringLiteral("Tap anywhere to close hints"));
    // QRect::bottom() is the last row inside the rectangle, hence the 1. In a navigator 560 high
    // the pill has to end at 544.
    EXPECT_EQ(pill->geometry().bottom() + 1, o->height() - 16);
    // QRect::center() rounds down: a pill 200 wide at x 300 has its centre at 399, not 400, so one
    // pixel is allowed.
    EXPECT_NEAR(pill->geometry().center().x(), o->width() / 2, 1);
    EXPECT_TRUE(o->hasFocus());

    QTest::keyClick(o, Qt::Key_Escape);
    runSync(std::move(shown), std::chrono::seconds(2));
}

TEST_F(HintsOverlayTest, ClosesOnEscapeAndOnATapAnywhereButABubble)
{
    struct Case
    {
        const char* name;
        std::function<void(HintsOverlay*)> act;
        bool closes;
    };
    const Case cases[] = {
        {"Escape", [](HintsOverlay* o) { QTest::keyClick(o, Qt::Key_Escape); }, true},
        {"a tap on the dimmed page",
         [](HintsOverlay* o) { QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(600, 450)); }, true},
        {"a tap on the pill",
         [](HintsOverlay* o) {
             auto* pill = o->findChild<HintsClosePill*>();
             QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
         },
         true},
        {"a tap on a bubble",
         [](HintsOverlay* o) {
             auto* bubble = o->findChildren<HintBubble*>().first();
             QTest::mouseClick(bubble, Qt::LeftButton, {}, bubble->rect().center());
         },
         false},
    };
    addControls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = HintsOverlay::show(page);
        HintsOverlay* o = overlay();
        ASSERT_NE(o, nullptr);
        c.act(o);
        EXPECT_EQ(overlay() == nullptr, c.closes);
        // An overlay that stayed open must be closed here, or the task would not end and the next
        // case would start on top of it. In the other cases `o` may already be gone and is not
        // used again.
        if (!c.closes)
            QTest::keyClick(o, Qt::Key_Escape);
        runSync(std::move(shown), std::chrono::seconds(2));
        EXPECT_EQ(navigator->top()->kind(), Route::Kind::page);
    }
}

TEST_F(HintsOverlayTest, ATappedBubbleComesToTheFrontWithABorder)
{
    addControls();
    auto shown = HintsOverlay::show(page);
    HintsOverlay* o = overlay();
    ASSERT_NE(o, nullptr);
    // Taken once, before any tap: raising a bubble moves it to the end of its parent's children,
    // so a later search could give another first one.
    const auto bubbles = o->findChildren<HintBubble*>();
    ASSERT_GE(bubbles.size(), 2);
    HintBubble* first = bubbles.first();
    EXPECT_FALSE(first->isChosen());
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_TRUE(first->isChosen());
    // Among sibling widgets a later place in the child list means nearer to the front.
    const QObjectList stack = o->children();
    for (const HintBubble* other : bubbles) {
        if (other != first)
            EXPECT_LT(stack.indexOf(other), stack.indexOf(first));
    }
    QTest::mouseClick(bubbles.last(), Qt::LeftButton, {}, bubbles.last()->rect().center());
    EXPECT_FALSE(first->isChosen());
    EXPECT_TRUE(bubbles.last()->isChosen());
    QTest::keyClick(o, Qt::Key_Escape);
    runSync(std::move(shown), std::chrono::seconds(2));
}

TEST_F(HintsOverlayTest, FadesOutUnlessTheDesktopAsksForReducedMotion)
{
    struct Case
    {
        bool animations;
        int transitionMs;
        bool goneAtOnce;
    };
    const Case cases[] = {{true, 150, false}, {false, 0, true}};
    addControls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animations);
        ModalOverlay::setAnimationsEnabled(c.animations);
        EXPECT_EQ(HintsOverlay::transitionMs(), c.transitionMs);
        auto shown = HintsOverlay::show(page);
        ASSERT_NE(overlay(), nullptr);
        QTest::keyClick(overlay(), Qt::Key_Escape);
        EXPECT_EQ(overlay() == nullptr, c.goneAtOnce);
        // Covers the 150 ms fade of the animated case; without animation the overlay is already
        // gone and this holds at once.
        EXPECT_TRUE(waitUntil([&] { return overlay() == nullptr; }, std::chrono::seconds(2)));
        runSync(std::move(shown), std::chrono::seconds(2));
    }
}

TEST_F(HintsOverlayTest, HintsThatFindNoPlaceAreNumberedAndListed)
{
    // A dozen controls packed into a strip of a small window: most bubbles
    // have nowhere to go.
    window->resize(400, 480);
    QApplication::processEvents();
    for (int i = 0; i < 12; ++i) {
        // Two rows of six, 52 apart and 48 wide, which leaves gaps of 4. Control 7, counted from
        // 0, is in column 1 of row 1, at (56, 112).
        button(QStringLiteral("A rather long hint number %1 that needs room").arg(i + 1),
               QRect(4 + (i % 6) * 52, 60 + (i / 6) * 52, 48, 48));
    }
    QApplication::processEvents();
    auto shown = HintsOverlay::show(page);
    HintsOverlay* o = overlay();
    ASSERT_NE(o, nullptr);
    const auto bubbles = o->findChildren<HintBubble*>();
    const auto badges = o->findChildren<HintBadge*>();
    // Each hint ends up either as a bubble or as a badge, so none is lost or shown twice.
    EXPECT_EQ(bubbles.size() + badges.size(), 12);
    // More leftovers than the box lists by number.
    ASSERT_GT(badges.size(), 8);
    auto* box = o->findChild<HintsLeftoverBox*>();
    ASSERT_NE(box, nullptr);
    const QStringList lines = box->lines();
    // Eight numbered lines and one for the rest: with 12 badges the last line reads "and 4 more".
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("1 · A rather long hint number")));
    EXPECT_EQ(lines.last(), QStringLiteral("and %1 more").arg(badges.size() - 8));
    QList<int> numbers;
    for (const HintBadge* badge : badges)
        numbers << badge->number();
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers.first(), 1);
    EXPECT_EQ(numbers.last(), badges.size());
    for (const HintBubble* b : bubbles)
        EXPECT_FALSE(b->geometry().intersects(box->geometry()));
    QTest::keyClick(o, Qt::Key_Escape);
    runSync(std::move(shown), std::chrono::seconds(2));
}

TEST_F(HintsOverlayTest, TheAppBarsShowHintsOpensTheOverlayOnceInstalled)
{
    addControls();
    HintsOverlay::install();
    EXPECT_TRUE(HintsLauncher::hasHandler());
    HintsLauncher::show(page);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->hints().size(), 4u);
    QTest::keyClick(overlay(), Qt::Key_Escape);
    EXPECT_EQ(overlay(), nullptr);
    // The handler is static and outlives this test, so it is taken out again.
    HintsLauncher::setHandler({});
}

} // namespace
} // namespace norvo
