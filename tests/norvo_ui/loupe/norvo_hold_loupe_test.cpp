/*
 * Sends synthetic touches to a window with a text field, a long list and a touch-counting widget,
 * and checks when the hold loupe shows its lens, what its hint offers and what a release opens. A
 * press starts the hold, the lens opens when the hold time ends, and a release, a cancelled touch
 * or enough scrolling hides it again. Timing is checked with looks that are started before the
 * event they must precede, and then the event loop runs until they have fallen due. Claimed
 * touches, scroll watchers and the clipboard are shared by the whole process, so tests clear or
 * remove what they rely on. The last tests check the lens positions as plain arithmetic and then
 * in the drawn pixels.
 */
#include <chrono>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointingDevice>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include "norvo_ui/loupe/norvo_hold_loupe.h"
#include "support/run_sync.h"
#include "support/timed_look.h"

using namespace std::chrono_literals;

namespace norvo {
namespace {

/** Counts the touches that reach it, as any control of the app that takes touch would. */
class TouchTaker : public QWidget
{
public:
    explicit TouchTaker(QWidget* parent) : QWidget(parent)
    {
        // Without this attribute Qt does not hand touch events to the widget, and the counters
        // would stay at 0.
        setAttribute(Qt::WA_AcceptTouchEvents);
    }
    int begins = 0;
    int ends = 0;

protected:
    bool event(QEvent* e) override
    {
        // Accepting the begin is what makes Qt deliver the rest of the same touch here; an ignored
        // begin would be offered to the parent and the end would not be counted.
        if (e->type() == QEvent::TouchBegin) {
            ++begins;
            e->accept();
            return true;
        }
        // A cancelled touch counts as ended too, because no separate end follows it.
        if (e->type() == QEvent::TouchEnd || e->type() == QEvent::TouchCancel) {
            ++ends;
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};

class HoldLoupeTest : public testing::Test
{
protected:
    // Milliseconds. The loupe is built with this value and the helpers derive their waits from it,
    // so both change together.
    static constexpr int kHold = 500;

    void SetUp() override
    {
        // The set of claimed touches is static: an id left in it would keep the lens from opening
        // for a later touch with the same id.
        NorvoThumbLoupe::claimed().clear();
        // The hint depends on the clipboard, so text left there would turn an expected "copy" into
        // "copy and paste".
        QGuiApplication::clipboard()->clear();
        app = std::make_unique<QWidget>();
        app->resize(800, 600);
        auto* column = new QVBoxLayout(app.get());
        // Without margins and spacing the places are plain sums: the field takes y 0 to 39, the
        // list 40 to 539 and the touch taker 540 to 599. The centre of the list is then (399,
        // 289).
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        field = new QLineEdit(QStringLiteral("hello world"), app.get());
        field->setFixedHeight(40);
        column->addWidget(field);
        list = new QListWidget(app.get());
        // Makes one step of the scroll bar one pixel, so the scroll test can give its distances as
        // bar values.
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        for (int i = 0; i < 500; ++i)
            list->addItem(QStringLiteral("Row %1").arg(i));
        column->addWidget(list, 1);
        taker = new TouchTaker(app.get());
        taker->setFixedHeight(60);
        column->addWidget(taker);
        loupe = new NorvoHoldLoupe(app.get(), kHold);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        // Keyboard focus needs an active window.
        app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
        touch = QTest::createTouchDevice();
    }

    void TearDown() override
    {
        // Deletes the field, the list, the taker and the loupe with their parent; the raw pointers
        // are not used after this.
        app.reset();
        NorvoThumbLoupe::claimed().clear();
    }

    // The sequence object is a temporary that sends its event when it is destroyed, at the end of
    // the statement, so the touch has been delivered when the helper returns. Points are in the
    // coordinates of `app`.
    void press(int id, QPoint at) { QTest::touchEvent(app.get(), touch).press(id, at, app.get()); }
    void moveTo(int id, QPoint at) { QTest::touchEvent(app.get(), touch).move(id, at, app.get()); }
    void release(int id, QPoint at)
    {
        QTest::touchEvent(app.get(), touch).release(id, at, app.get());
    }
    void cancel()
    {
        // QTest's touch sequence has no call for a cancel, so the event is made by hand, without
        // points, and sent straight to the native window.
        QTouchEvent event(QEvent::TouchCancel, touch);
        QCoreApplication::sendEvent(app->windowHandle(), &event);
    }

    bool waitForLens()
    {
        return test::waitUntil([&] { return loupe->lensPosition().has_value(); });
    }

    // Presses, and tells whether a lens shows shortly before the hold ends:
    // the look is started before the press and for a shorter time, so it
    // falls due first whatever the machine's speed.
    bool pressAndLookBeforeTheHoldEnds(int id, QPoint at)
    {
        test::TimedLook<bool> look([&] { return loupe->lensPosition().has_value(); });
        // Due after 440 ms, which leaves 60 ms before the hold of 500 ends.
        look.start(std::chrono::milliseconds(kHold - 60));
        press(id, at);
        EXPECT_TRUE(test::waitUntil([&] { return look.seen().has_value(); }));
        // If the look never fell due the answer is true, so a caller that expects no lens fails
        // instead of passing by accident.
        return look.seen().value_or(true);
    }

    // Runs the event loop until well after the hold would have ended.
    void pastTheHold()
    {
        test::TimedLook<bool> look([] { return true; });
        // 700 ms, counted from this call. A press made just before has its hold end 200 ms
        // earlier.
        look.start(std::chrono::milliseconds(kHold + 200));
        EXPECT_TRUE(test::waitUntil([&] { return look.seen().has_value(); }));
    }

    // The finger's tap reaches the field as a click, which ends any selection
    // it had: the text is selected again while the finger rests.
    void selectAllHeld()
    {
        ASSERT_EQ(QApplication::focusWidget(), field);
        field->selectAll();
    }

    // Both points are in the coordinates of `app`, the parent of field and list, as press() and
    // the lens position are.
    QPoint fieldPoint() const { return field->geometry().center(); }
    QPoint listPoint() const { return list->geometry().center(); }

    std::unique_ptr<QWidget> app;
    QLineEdit* field = nullptr;
    QListWidget* list = nullptr;
    TouchTaker* taker = nullptr;
    NorvoHoldLoupe* loupe = nullptr;
    QPointingDevice* touch = nullptr;
};

TEST_F(HoldLoupeTest, AFingerRestingForTheHoldTimeShowsTheLensWhereItRests)
{
    EXPECT_FALSE(pressAndLookBeforeTheHoldEnds(1, listPoint()));
    ASSERT_TRUE(waitForLens());
    EXPECT_EQ(loupe->lensPosition()->toPoint(), listPoint());
    EXPECT_TRUE(loupe->layer()->isVisible());
    EXPECT_FALSE(loupe->hint().has_value()); // over the list, not over a field
    release(1, listPoint());
    // Checked without running the event loop: the release itself has to hide the lens, drop the
    // touch and hide the layer.
    EXPECT_FALSE(loupe->lensPosition().has_value());
    EXPECT_FALSE(loupe->trackedPointer().has_value());
    EXPECT_FALSE(loupe->layer()->isVisible());
}

TEST_F(HoldLoupeTest, AMouseOrATouchpadNeverShowsIt)
{
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    pastTheHold();
    EXPECT_FALSE(loupe->lensPosition().has_value());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(50, 50));

    // The touchpad sends the same kind of touch events as the screen and differs only in its
    // device type, so the loupe has to look at the device. Such a touch is not even tracked.
    QPointingDevice* pad = QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad);
    QTest::touchEvent(app.get(), pad).press(3, listPoint(), app.get());
    pastTheHold();
    EXPECT_FALSE(loupe->trackedPointer().has_value());
    EXPECT_FALSE(loupe->lensPosition().has_value());
    QTest::touchEvent(app.get(), pad).release(3, listPoint(), app.get());
}

TEST_F(HoldLoupeTest, TheFingerMayDriftByTheToleranceButNotJumpPastIt)
{
    struct Case
    {
        const char* what;
        QList<QPoint> steps; // offsets from the start, one move each
        bool shows;
    };
    // The tolerance is 18 pixels and applies to each step from the previous place, not to the
    // distance from the start. A step of (14, 14) is as long as the root of 392, about 19.8, and
    // cancels; three steps of 18 end 54 away and still keep the hold.
    const Case cases[] = {
        {"one step of 19 cancels", {{19, 0}}, false},
        {"one diagonal step of 14,14 (19.8) cancels", {{14, 14}}, false},
        {"one step of 18 keeps the hold", {{18, 0}}, true},
        {"drift in steps of 18 keeps it", {{18, 0}, {36, 0}, {54, 0}, {54, 18}}, true},
    };
    const QPoint start = listPoint();
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new id for each case, so no state kept for an earlier finger can decide this one.
        ++id;
        press(id, start);
        for (QPoint step : c.steps)
            moveTo(id, start + step);
        if (c.shows) {
            ASSERT_TRUE(waitForLens());
            // The lens opens where the finger is when the hold ends.
            EXPECT_EQ(loupe->lensPosition()->toPoint(), start + c.steps.last());
        } else {
            // The jump drops the touch at once; the wait that follows shows that no lens opens
            // later either.
            EXPECT_FALSE(loupe->trackedPointer().has_value());
            pastTheHold();
            EXPECT_FALSE(loupe->lensPosition().has_value());
        }
        release(id, start + c.steps.last());
    }
}

TEST_F(HoldLoupeTest, TheLensFollowsTheFingerAnyDistance)
{
    press(1, listPoint());
    ASSERT_TRUE(waitForLens());
    // About 224 pixels in one step, far past the tolerance, which counts only until the lens is
    // open.
    moveTo(1, listPoint() + QPoint(200, 100));
    EXPECT_EQ(loupe->lensPosition()->toPoint(), listPoint() + QPoint(200, 100));
    release(1, listPoint() + QPoint(200, 100));
}

TEST_F(HoldLoupeTest, ASecondFingerIsIgnoredWhileOneIsWatched)
{
    press(1, listPoint());
    // The second finger lands, travels far and lifts: none of it touches the hold.
    press(2, QPoint(40, 300));
    moveTo(2, QPoint(400, 500));
    release(2, QPoint(400, 500));
    // The release of finger 2 must not end the watch on finger 1.
    EXPECT_EQ(loupe->trackedPointer(), 1);
    ASSERT_TRUE(waitForLens());
    EXPECT_EQ(loupe->lensPosition()->toPoint(), listPoint());
    release(1, listPoint());
    EXPECT_FALSE(loupe->lensPosition().has_value());
}

TEST_F(HoldLoupeTest, EveryTouchStillReachesTheApp)
{
    const QPoint on = taker->geometry().center();
    press(1, on);
    // Waiting for the lens puts the whole hold between press and release, so the counts also show
    // that an open lens does not swallow the end of the touch.
    ASSERT_TRUE(waitForLens());
    release(1, on);
    EXPECT_EQ(taker->begins, 1);
    EXPECT_EQ(taker->ends, 1);
}

TEST_F(HoldLoupeTest, ATouchAnotherControlClaimedIsLeftAlone)
{
    // Claimed before the press, so the claim is already there when the hold ends and the lens
    // would open.
    NorvoThumbLoupe::claimed().insert(7);
    press(7, listPoint());
    pastTheHold();
    EXPECT_FALSE(loupe->lensPosition().has_value());
    EXPECT_EQ(loupe->trackedPointer(), 7); // still holding, never a lens
    release(7, listPoint());
}

TEST_F(HoldLoupeTest, ACancelledTouchHidesTheLensAndOpensNothing)
{
    field->setFocus();
    field->selectAll();
    // With this policy a request for the menu is only a signal, which the spy can count without a
    // popup opening.
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy asked(field, &QWidget::customContextMenuRequested);
    QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    press(1, fieldPoint());
    selectAllHeld();
    ASSERT_TRUE(waitForLens());
    // The hint may come after the lens, so it is waited for. Selected text and text on the
    // clipboard together give copy and paste.
    ASSERT_TRUE(test::waitUntil([&] { return loupe->hint() == NorvoHoldLoupe::kCopyPaste; }));
    cancel();
    EXPECT_FALSE(loupe->lensPosition().has_value());
    EXPECT_FALSE(loupe->hint().has_value());
    EXPECT_FALSE(loupe->trackedPointer().has_value());
    // Well past the time a toolbar would have opened after a real release.
    test::TimedLook<int> look([&] { return int(asked.size()); });
    // Twice the toolbar's delay, so a toolbar wrongly scheduled by the cancel would have been
    // counted by the time of the look.
    look.start(std::chrono::milliseconds(NorvoHoldLoupe::kToolbarAfterMs * 2));
    ASSERT_TRUE(test::waitUntil([&] { return look.seen().has_value(); }));
    EXPECT_EQ(*look.seen(), 0);
}

TEST_F(HoldLoupeTest, ARealReleaseOverAHintOpensTheFieldsToolbarAfterItsDelay)
{
    field->setFocus();
    field->selectAll();
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy asked(field, &QWidget::customContextMenuRequested);
    press(1, fieldPoint());
    selectAllHeld();
    ASSERT_TRUE(waitForLens());
    // The clipboard was emptied in SetUp, so the selection offers copying alone.
    ASSERT_TRUE(test::waitUntil([&] { return loupe->hint() == NorvoHoldLoupe::kCopy; }));
    // Started before the release, so it falls due before the toolbar's delay ends.
    test::TimedLook<int> early([&] { return int(asked.size()); });
    early.start(std::chrono::milliseconds(NorvoHoldLoupe::kToolbarAfterMs - 40));
    release(1, fieldPoint());
    EXPECT_FALSE(loupe->lensPosition().has_value());
    ASSERT_TRUE(test::waitUntil([&] { return asked.size() == 1; }));
    // The early look was due 40 ms before the toolbar. It must have been taken by now and have
    // counted no request, which proves the delay.
    ASSERT_TRUE(early.seen().has_value());
    EXPECT_EQ(*early.seen(), 0);
}

TEST_F(HoldLoupeTest, AFieldWithItsOwnMenuShowsItsCopyAndPasteMenu)
{
    field->setFocus();
    field->selectAll();
    press(1, fieldPoint());
    selectAllHeld();
    ASSERT_TRUE(waitForLens());
    ASSERT_TRUE(test::waitUntil([&] { return loupe->hint().has_value(); }));
    release(1, fieldPoint());
    QMenu* menu = nullptr;
    // The menu opens only after the toolbar's delay, so the active popup is asked for until it is
    // one.
    ASSERT_TRUE(test::waitUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    EXPECT_EQ(menu->objectName(), QStringLiteral("holdLoupeToolbar"));
    bool hasCopy = false;
    // The "&" that marks the shortcut letter is removed first, and only the start is compared,
    // since more text may follow the word.
    for (QAction* action : menu->actions())
        hasCopy =
            hasCopy || action->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Copy"));
    EXPECT_TRUE(hasCopy);
    // An open popup would stay active and could be taken for the result of a later test.
    menu->close();
}

TEST_F(HoldLoupeTest, ThePillSaysWhatReleasingOffers)
{
    struct Case
    {
        const char* what;
        bool focused;
        bool selection;
        bool readOnly;
        bool clipboardText;
        bool overField;
        std::optional<QString> hint;
    };
    // Copying needs a selection; pasting needs clipboard text and a field that can be edited.
    // Read-only with a selection and text therefore offers only copy. No hint appears when the
    // field lacks the focus or the finger is elsewhere, whatever else is true.
    const Case cases[] = {
        {"selection and text to paste", true, true, false, true, true, NorvoHoldLoupe::kCopyPaste},
        {"selection, empty clipboard", true, true, false, false, true, NorvoHoldLoupe::kCopy},
        {"read-only with a selection and text", true, true, true, true, true,
         NorvoHoldLoupe::kCopy},
        {"no selection, text to paste", true, false, false, true, true, NorvoHoldLoupe::kPaste},
        {"no selection, nothing to paste", true, false, false, false, true, std::nullopt},
        {"read-only, no selection", true, false, true, true, true, std::nullopt},
        {"the field has no focus", false, true, false, true, true, std::nullopt},
        {"away from the focused field", true, true, false, true, false, std::nullopt},
    };
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        field->setReadOnly(c.readOnly);
        // A field that cannot take the focus keeps it away even from the finger's tap.
        field->setFocusPolicy(c.focused ? Qt::StrongFocus : Qt::NoFocus);
        if (c.focused)
            field->setFocus();
        else
            list->setFocus();
        if (c.clipboardText)
            QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        else
            QGuiApplication::clipboard()->clear();
        const QPoint at = c.overField ? fieldPoint() : listPoint();
        press(id, at);
        // The finger's tap is a click on the field, which ends a selection:
        // it is made while the finger rests.
        if (c.selection)
            field->selectAll();
        else
            field->deselect();
        ASSERT_TRUE(waitForLens());
        // Past the second look at the hint, which comes after the clipboard's answer.
        test::TimedLook<bool> settled([] { return true; });
        // The hint is looked at again after the lens has opened, so a value read before that could
        // still change; 50 ms are added to be past it.
        settled.start(std::chrono::milliseconds(NorvoHoldLoupe::kHintAgainMs + 50));
        ASSERT_TRUE(test::waitUntil([&] { return settled.seen().has_value(); }));
        EXPECT_EQ(loupe->hint(), c.hint);
        release(id, at);
        // Nothing opens after a release without a hint; close what opened after one.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Waits out the toolbar's delay even where none is expected. A late popup is thus caught
        // in the case that caused it and closed before the next press.
        test::TimedLook<bool> after([] { return true; });
        after.start(std::chrono::milliseconds(NorvoHoldLoupe::kToolbarAfterMs + 50));
        ASSERT_TRUE(test::waitUntil([&] { return after.seen().has_value(); }));
        if (QWidget* popup = QApplication::activePopupWidget()) {
            EXPECT_TRUE(c.hint.has_value()) << "a toolbar opened without a hint";
            popup->close();
        }
    }
}

TEST_F(HoldLoupeTest, ScrollingMoreThanASixthOfTheWindowHidesTheLens)
{
    int told = 0;
    double lastAmount = 0;
    double lastHeight = 0;
    // The watcher gets the signed or unsigned amount as the loupe reports it, together with the
    // window's height; the key is needed to remove it again.
    const int key = NorvoThumbLoupe::addScrollWatcher([&](double amount, double height) {
        ++told;
        lastAmount = amount;
        lastHeight = height;
    });
    QScrollBar* bar = list->verticalScrollBar();
    // A shorter range could clamp the values set below, and the distances would no longer be the
    // ones counted.
    ASSERT_GT(bar->maximum(), 400);
    press(1, listPoint());
    ASSERT_TRUE(waitForLens());
    // A sixth of 600 is 100: 60 and then 40 more is not past it.
    bar->setValue(bar->value() + 60);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(lastAmount, 60);
    EXPECT_EQ(lastHeight, 600);
    // Distances add up without their sign: 60 down and 40 up make 100, though the list has moved
    // only 20. Exactly a sixth of the height still keeps the lens.
    bar->setValue(bar->value() - 40); // either way counts
    EXPECT_EQ(loupe->scrolled(), 100);
    EXPECT_TRUE(loupe->lensPosition().has_value());
    // The total becomes 101, past the limit of 100, and the lens goes during this call.
    bar->setValue(bar->value() + 1);
    EXPECT_FALSE(loupe->lensPosition().has_value());
    EXPECT_FALSE(loupe->trackedPointer().has_value()); // the touch is forgotten
    // The lifting finger opens nothing and is not watched any more.
    release(1, listPoint());
    EXPECT_EQ(told, 3);
    NorvoThumbLoupe::removeScrollWatcher(key);
    // The bar goes from 21 back to 0, a real change that would raise the count if the watcher were
    // still there.
    bar->setValue(0);
    EXPECT_EQ(told, 3);
}

TEST_F(HoldLoupeTest, LensesSitBesideTheFingerAndInsideTheWindow)
{
    struct Case
    {
        const char* what;
        qreal width;
        QPointF finger;
        qreal left;
        qreal upper;
        qreal lower;
        qreal pill;
    };
    // A lens is 230 wide and is centred on the finger: 400 - 115 = 285. It is kept inside the
    // window, so the largest left is 800 - 230 = 570; a window of 200 centres it at -15. The upper
    // lens starts 300 above the finger and the lower one 70 below it. The pill lies 188 below the
    // top of its lens: 100 + 188 = 288, or 75 + 188 = 263 once it has moved to the lower one.
    const Case cases[] = {
        {"middle", 800, {400, 400}, 285, 100, 470, 288},
        {"left edge", 800, {10, 400}, 0, 100, 470, 288},
        {"right edge", 800, {795, 400}, 570, 100, 470, 288},
        {"top edge: the pill moves into the lower lens", 800, {400, 5}, 285, -295, 75, 263},
        {"bottom edge", 800, {400, 598}, 285, 298, 668, 486},
        {"window narrower than a lens", 200, {20, 300}, -15, 0, 370, 188},
        {"exactly a lens wide", 230, {200, 300}, 0, 0, 370, 188},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoupeLayout::lensLeft(c.width, c.finger.x()), c.left);
        EXPECT_EQ(LoupeLayout::upperTop(c.finger.y()), c.upper);
        EXPECT_EQ(LoupeLayout::lowerTop(c.finger.y()), c.lower);
        EXPECT_EQ(LoupeLayout::pillTop(c.finger.y()), c.pill);
    }
}

// The ring's light colour within two pixels of `p`.
bool ringAt(const QImage& image, QPoint p)
{
    // Searches a square of five by five pixels, which allows for rounding and soft edges. Points
    // outside the image are skipped.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint q = p + QPoint(dx, dy);
            if (!image.rect().contains(q))
                continue;
            const QColor c = image.pixelColor(q);
            if (c.alpha() > 200 && c.red() > 220 && c.green() > 210 && c.blue() > 220)
                return true;
        }
    return false;
}

TEST_F(HoldLoupeTest, TheLayerDrawsBothLensesAtTheirPlacesNearEachEdge)
{
    struct Case
    {
        const char* what;
        QSize window;
        QPoint finger;
    };
    const Case cases[] = {
        {"left edge", {800, 600}, {8, 330}},       {"right edge", {800, 600}, {792, 330}},
        {"top edge", {800, 600}, {400, 8}},        {"bottom edge", {800, 600}, {400, 592}},
        {"narrow window", {200, 600}, {100, 330}},
    };
    int id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        app->resize(c.window);
        // The layer follows the window's size with a delay; grabbing it earlier would give an
        // image of the previous case's size.
        ASSERT_TRUE(test::waitUntil([&] { return loupe->layer()->size() == c.window; }));
        // A flat dark app makes the light ring stand out.
        app->setStyleSheet(QStringLiteral(
            "QLineEdit, QListWidget, QWidget { background: #202020; color: #606060 }"));
        press(id, c.finger);
        ASSERT_TRUE(waitForLens());
        // Grabs the layer alone, so light pixels come from what it draws and not from the widgets
        // below it.
        const QImage image = loupe->layer()->grab().toImage();
        const int left = int(LoupeLayout::lensLeft(c.window.width(), c.finger.x()));
        const int lensMiddleX = left + LoupeLayout::kLensSize / 2;
        for (const int top :
             {int(LoupeLayout::upperTop(c.finger.y())), int(LoupeLayout::lowerTop(c.finger.y()))}) {
            const int middleY = top + LoupeLayout::kLensSize / 2;
            // The points lie one pixel inside the lens, halfway along the side or the top, where a
            // round ring touches its square.
            const QPoint leftEdge(left + 1, middleY);
            const QPoint rightEdge(left + LoupeLayout::kLensSize - 2, middleY);
            const QPoint topEdge(lensMiddleX, top + 1);
            // Parts outside the window are not checked. With the finger at y 8 the upper lens
            // starts at -292 and is skipped whole, and in the window 200 wide both side points
            // fall outside and only the top is tested.
            for (const QPoint edge : {leftEdge, rightEdge, topEdge})
                if (image.rect().contains(edge))
                    EXPECT_TRUE(ringAt(image, edge))
                        << "top " << top << " at " << edge.x() << "," << edge.y();
            // Its middle shows the app, not the ring.
            if (image.rect().contains(QPoint(lensMiddleX, middleY)))
                EXPECT_FALSE(ringAt(image, QPoint(lensMiddleX, middleY)));
        }
        release(id, c.finger);
    }
}

} // namespace
} // namespace norvo
