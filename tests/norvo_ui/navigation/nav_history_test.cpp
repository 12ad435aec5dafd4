#include <map>

#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/navigation/nav_buttons.h"
#include "norvo_ui/navigation/nav_history.h"
#include "norvo_ui/navigation/navigator.h"
#include "support/run_sync.h"

using namespace norvo;
using norvo::test::waitUntil;

namespace {

/** Takes every Escape, as a control with something to cancel does. */
class EscapeTaker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return false;
    }
};

// A root page stack with the history attached, and pages that count how
// often they were built and carry their own NavButtons.
class NavHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NavHistory::instance().reset();
        navigator = new Navigator;
        navigator->resize(400, 300);
        navigator->pushPage(page(QStringLiteral("home")), {QStringLiteral("/"), {}});
        NavHistory::instance().attach(navigator);
        navigator->show();
    }
    void TearDown() override
    {
        NavHistory::instance().reset();
        delete navigator;
    }

    Route::Builder page(const QString& name)
    {
        return [this, name] {
            ++builds[name];
            auto* w = new QWidget;
            w->setObjectName(name);
            auto* layout = new QVBoxLayout(w);
            layout->addWidget(new NavButtons);
            layout->addWidget(new QLabel(name));
            return w;
        };
    }
    Route* open(const QString& name)
    {
        Route* route = navigator->pushPage(page(name), {name, {}});
        settle();
        return route;
    }
    Route* openOver(Route::Kind kind)
    {
        auto* route = navigator->push(std::make_unique<Route>(kind, [] { return new QWidget; }));
        settle();
        return route;
    }
    void back()
    {
        NavHistory::instance().back(navigator->top()->widget());
        settle();
    }
    void forward()
    {
        NavHistory::instance().forward(navigator->top()->widget());
        settle();
    }
    static void settle()
    {
        // Notifications are queued; let them and deferred deletions run.
        EXPECT_TRUE(test::handlePosted());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString topName() const { return navigator->top()->settings().name; }
    bool canForward() const { return NavHistory::instance().canForward(navigator->top()->widget()); }
    NavButtons* buttonsOnTop() const { return navigator->top()->widget()->findChild<NavButtons*>(); }

    Navigator* navigator = nullptr;
    std::map<QString, int> builds;
};

TEST_F(NavHistoryTest, OpeningAnotherPageAfterBackForgetsWhatLayAhead)
{
    open("a");
    back();
    EXPECT_TRUE(canForward());
    open("b");
    EXPECT_FALSE(canForward());
    EXPECT_FALSE(buttonsOnTop()->forwardButton()->isEnabled());
}

TEST_F(NavHistoryTest, ForwardBringsPagesBackInOrderAsFreshCopies)
{
    open("a");
    open("b");
    back();
    back();
    EXPECT_EQ(topName(), "/");
    EXPECT_EQ(NavHistory::instance().aheadCount(), 2);

    forward();
    EXPECT_EQ(topName(), "a");
    EXPECT_EQ(builds["a"], 2);
    // Going forward leaves the entries still ahead alone.
    EXPECT_TRUE(canForward());
    EXPECT_TRUE(buttonsOnTop()->forwardButton()->isEnabled());

    forward();
    EXPECT_EQ(topName(), "b");
    EXPECT_EQ(builds["b"], 2);
    EXPECT_FALSE(canForward());
}

TEST_F(NavHistoryTest, ForwardThenBackOffersThePageOnceMore)
{
    open("a");
    back();
    forward();
    back();
    EXPECT_EQ(topName(), "/");
    EXPECT_EQ(NavHistory::instance().aheadCount(), 1);
    forward();
    EXPECT_EQ(topName(), "a");
}

TEST_F(NavHistoryTest, DialogsSheetsAndMenusNeverCount)
{
    open("a");
    back();
    for (auto kind : {Route::Kind::dialog, Route::Kind::sheet, Route::Kind::popupMenu,
                      Route::Kind::hintsOverlay}) {
        SCOPED_TRACE(int(kind));
        Route* over = openOver(kind);
        EXPECT_EQ(NavHistory::instance().aheadCount(), 1) << "opening it cleared the forward stack";
        navigator->popRoute(over, QStringLiteral("answer"));
        settle();
        EXPECT_EQ(NavHistory::instance().aheadCount(), 1) << "closing it changed the forward stack";
    }
}

TEST_F(NavHistoryTest, AChooserClosedWithAValueIsNotOfferedAgain)
{
    Route* chooser = open("chooser");
    navigator->popRoute(chooser, QStringLiteral("/home/picked"));
    settle();
    EXPECT_FALSE(canForward());

    open("chooser");
    back(); // closed without a value
    EXPECT_TRUE(canForward());
}

TEST_F(NavHistoryTest, RemovingOrReplacingAPageClearsTheForwardStack)
{
    Route* a = open("a");
    open("b");
    back();
    ASSERT_EQ(NavHistory::instance().aheadCount(), 1);
    navigator->removeRoute(a);
    settle();
    EXPECT_EQ(NavHistory::instance().aheadCount(), 0);

    Route* c = open("c");
    open("d");
    back();
    ASSERT_EQ(NavHistory::instance().aheadCount(), 1);
    navigator->replace(c, std::make_unique<Route>(Route::Kind::page, page("e")));
    settle();
    EXPECT_EQ(NavHistory::instance().aheadCount(), 0);
}

TEST_F(NavHistoryTest, OnTheHomePageBackIsADisabledArrowWithItsTooltip)
{
    NavButtons* buttons = buttonsOnTop();
    ASSERT_NE(buttons, nullptr);
    EXPECT_FALSE(buttons->backButton()->isEnabled());
    EXPECT_EQ(buttons->backButton()->toolTip(), "Back");
    EXPECT_EQ(buttons->forwardButton()->toolTip(), "Forward");
    EXPECT_FALSE(buttons->forwardButton()->isEnabled());

    open("a");
    EXPECT_TRUE(buttonsOnTop()->backButton()->isEnabled());
    buttonsOnTop()->backButton()->click();
    settle();
    EXPECT_EQ(topName(), "/");
    EXPECT_TRUE(buttonsOnTop()->forwardButton()->isEnabled());
    buttonsOnTop()->forwardButton()->click();
    settle();
    EXPECT_EQ(topName(), "a");
}

TEST_F(NavHistoryTest, APageThatRefusesToCloseStays)
{
    Route* a = open("a");
    a->setPopGuard([]() -> QCoro::Task<bool> { co_return false; });
    back();
    EXPECT_EQ(topName(), "a");
    EXPECT_FALSE(canForward());
}

TEST_F(NavHistoryTest, ListenersHearOfAChangeOnlyAfterTheStackHasSettled)
{
    int heard = 0;
    auto connection = QObject::connect(&NavHistory::instance(), &NavHistory::changed, [&] { ++heard; });
    open("a");
    NavHistory::instance().back(navigator->top()->widget());
    EXPECT_EQ(heard, 0) << "told in the middle of the pop";
    EXPECT_TRUE(waitUntil([&] { return heard > 0; }));
    QObject::disconnect(connection);
}

} // namespace

namespace {

// The brightest grey level of an icon's drawn pixels.
int brightestInk(const QIcon& icon)
{
    const QImage image = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    int best = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200)
                best = std::max(best, qGray(c.rgb()));
        }
    return best;
}

} // namespace

// A page on black, such as the photo viewer, gives its bar white ink and its
// own button style sheet: the back arrow must come out white, not in the
// theme's dark ink that such a style sheet would otherwise bring back.
TEST_F(NavHistoryTest, ABarOfItsOwnColoursDrawsTheArrowsInItsInk)
{
    NorvoAppBar::setNavButtonsFactory([] { return new NavButtons; });
    navigator->pushPage(
        [] {
            auto* bar = new NorvoAppBar(QStringLiteral("On black"));
            bar->setBackground(QColor(Qt::black));
            bar->setForeground(QColor(Qt::white));
            bar->setStyleSheet(QStringLiteral("QToolButton { background: transparent; }"));
            return bar;
        },
        {QStringLiteral("dark"), {}});
    settle();
    NavButtons* buttons = buttonsOnTop();
    NorvoAppBar::setNavButtonsFactory({});
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(buttons->backButton()->isEnabled());
    EXPECT_GT(brightestInk(buttons->backButton()->icon()), 240);
}

// A page waited for whose page stack goes away with the window must still
// give its waiter an answer (nothing), so the waiter's own clean-up runs.
TEST_F(NavHistoryTest, APageWaitedForAnswersNothingWhenItsStackGoesAway)
{
    bool finished = false;
    QVariant answer = QStringLiteral("unset");
    auto wait = [](Navigator* stack, bool& finished, QVariant& answer) -> QCoro::Task<void> {
        auto waiting = stack->pushAndWait(
            std::make_unique<Route>(Route::Kind::page, [] { return new QWidget; }));
        answer = co_await std::move(waiting);
        finished = true;
    };
    auto task = wait(navigator, finished, answer);
    settle();
    EXPECT_FALSE(finished);
    delete navigator;
    navigator = nullptr;
    settle();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(answer.isValid());
}

TEST_F(NavHistoryTest, AWaiterHasThePagesAnswerBeforeThePageIsTornDown)
{
    // A page's teardown can be slow (a media player stopping); the one who
    // waits for its answer must not wait for that too.
    QStringList order;
    auto wait = [](Navigator* stack, QStringList& order) -> QCoro::Task<void> {
        auto waiting = stack->pushAndWait(std::make_unique<Route>(Route::Kind::page, [&order] {
            auto* page = new QWidget;
            QObject::connect(page, &QObject::destroyed, [&order] { order << QStringLiteral("torn down"); });
            return page;
        }));
        const QVariant answer = co_await std::move(waiting);
        order << answer.toString();
    };
    auto task = wait(navigator, order);
    settle();
    ASSERT_TRUE(order.isEmpty());
    // Popped from an event inside a running loop, as in the app: deferred
    // deletions then run in the order they were posted in.
    QEventLoop loop;
    QTimer::singleShot(0, navigator, [this] { navigator->pop(QStringLiteral("made")); });
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (order.size() == 2)
            loop.quit();
    });
    look.start(1);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(order, (QStringList{QStringLiteral("made"), QStringLiteral("torn down")}));
}

namespace {

TEST_F(NavHistoryTest, EscapeThatNoControlTookGoesBackOnAPageWithABackButton)
{
    open(QStringLiteral("files"));
    open(QStringLiteral("settings"));
    QWidget* settings = navigator->top()->widget();
    ASSERT_EQ(settings->objectName(), QStringLiteral("settings"));
    // From a label inside the page the key travels up to the page stack.
    QLabel* label = settings->findChild<QLabel*>();
    QTest::keyClick(label, Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigator->top()->widget()->objectName(), QStringLiteral("files"));

    // A control that takes Escape keeps it.
    auto* field = new QLineEdit(navigator->top()->widget());
    field->show();
    field->installEventFilter(new EscapeTaker(field));
    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigator->top()->widget()->objectName(), QStringLiteral("files"));

    QTest::keyClick(navigator->top()->widget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigator->top()->widget()->objectName(), QStringLiteral("home"));
    // The home page has no way back: Escape does nothing there.
    QTest::keyClick(navigator->top()->widget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigator->top()->widget()->objectName(), QStringLiteral("home"));
    // A dialog over a page is not a page: the page behind stays.
    open(QStringLiteral("files"));
    openOver(Route::Kind::dialog);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(navigator, &escape);
    settle();
    EXPECT_FALSE(navigator->top()->isPage());
}

} // namespace
