/*
 * Tests the Trash page through its buttons, keys, wheel and dialogs, as a user meets it. A fixture
 * shows NorvoTrashView in a Navigator and waits until the first load is over. FakeSource stands
 * behind the view in the larger part: it hands out preset rows, refuses chosen ids and records
 * what was erased. The last fixture puts a real NorvoTrash over a temporary root in its place. The
 * view works asynchronously, so results are awaited with waitUntil, and handlePosted runs pending
 * events before a check that nothing changed.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "norvo_trash/services/trash.h"
#include "norvo_trash/ui/trash_view.h"
#include "norvo_ui/controls/file_icons.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/norvo_tool_button.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/navigation/navigator.h"
#include "platform/clock.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

using namespace norvo;
using norvo::test::handlePosted;
using norvo::test::runSync;
using norvo::test::TestDir;
using norvo::test::waitUntil;

namespace {

/** @brief A source whose rows the test sets; counts what it was asked to do. */
class FakeSource : public TrashSource
{
public:
    QList<TrashRow> items;
    QList<QString> erased;
    // Counts the calls of rows(), which shows whether the view loaded again.
    int asked = 0;

    QCoro::Task<QList<TrashRow>> rows() override
    {
        ++asked;
        // Works on a copy and marks each row with its source, so that a view showing several
        // sources can hand a row back to the right one.
        QList<TrashRow> out = items;
        for (TrashRow& r : out)
            r.source = this;
        co_return out;
    }
    // Rows with these ids cannot be put back or erased, for this reason.
    QMap<QString, QString> refused;

    // Erasing leaves items as it is, so a later load shows the same rows again. Tests look at
    // erased instead, which receives the ids that were not refused.
    QCoro::Task<TrashOutcome> eraseRows(QList<TrashRow> rows) override
    {
        TrashOutcome outcome = handle(rows);
        for (const TrashRow& r : rows)
            if (!refused.contains(r.id))
                erased << r.id;
        co_return outcome;
    }
    QCoro::Task<TrashOutcome> restoreRows(QList<TrashRow> rows) override { co_return handle(rows); }

private:
    // Shared by both actions: a refused row becomes a failure with its name and reason, and the
    // others are counted as done.
    TrashOutcome handle(const QList<TrashRow>& rows) const
    {
        TrashOutcome outcome;
        for (const TrashRow& r : rows) {
            if (refused.contains(r.id))
                outcome.failed.append({r.name, refused.value(r.id)});
            else
                ++outcome.done;
        }
        return outcome;
    }
};

// Makes a row whose id is also its name, due seven days after the given time. Size, place and the
// folder flag are left for the test to set.
TrashRow rowAt(const QString& id, const QDateTime& at)
{
    TrashRow r;
    r.id = id;
    r.name = id;
    r.at = at;
    r.goesAt = at.addDays(7);
    return r;
}

// Time left is rounded down: from 24 hours on in days, below that in hours. So 30 hours read "in 1
// day" and 23½ hours "in 23 hours". A deadline two hours past gives "in 0 hours", not a negative
// number.
TEST(TrashGoesIn, CountsWholeDaysThenWholeHours)
{
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0));
    struct Case
    {
        qint64 secondsLeft;
        const char* text;
    };
    const Case cases[] = {
        {6 * 86400 + 10, "in 6 days"}, {30 * 3600, "in 1 day"},  {2 * 86400, "in 2 days"},
        {23 * 3600 + 1800, "in 23 hours"}, {3600, "in 1 hour"}, {1800, "in 0 hours"},
        {-7200, "in 0 hours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trashGoesIn(now.addSecs(c.secondsLeft), now), c.text);
    }
}

TEST(TrashRowSubtitle, JoinsSizePlaceAndTimeLeftWithMiddleDots)
{
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0));
    TrashRow file = rowAt("a", now);
    file.size = 5;
    file.place = "Work";
    const auto size = [](qint64 n) -> QString { return QString::number(n) + " B"; };
    EXPECT_EQ(trashRowSubtitle(file, size, now), "5 B · from Work · goes in 7 days");
    TrashRow folder = rowAt("b", now.addDays(-6));
    folder.folder = true;
    // Parts that are missing take their dot with them. This row was put six days ago and has
    // neither size nor place, so only the one day left of seven remains.
    EXPECT_EQ(trashRowSubtitle(folder, size, now), "goes in 1 day");
}

class TrashViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without animations a dialog opens and closes at once, so the waits do not depend on
        // their length.
        ModalOverlay::setAnimationsEnabled(false);
        window.resize(800, 600);
        navigator = new Navigator(&window);
        navigator->setGeometry(window.rect());
        window.show();
    }

    // Pushes a view over the given sources and returns it once its first load is over. The builder
    // must run inside pushPage, because the wait uses view straight away.
    NorvoTrashView* open(QList<TrashSource*> sources, std::function<void()> onChanged = {})
    {
        NorvoTrashView* view = nullptr;
        navigator->pushPage([&] {
            view = new NorvoTrashView({sources, "note", std::move(onChanged), {},
                                       [](qint64 n) -> QString { return QString::number(n) + " B"; }});
            return view;
        });
        EXPECT_TRUE(waitUntil([&] { return view->hasLoaded() && !view->isLoading(); }));
        return view;
    }

    // Searches only the top of the navigator and gives null when nothing visible matches. Callers
    // click the result unchecked, so they wait for dialogOpen() first.
    QAbstractButton* dialogButton(const QString& text) const
    {
        for (auto* b : navigator->top()->widget()->findChildren<QAbstractButton*>()) {
            if (b->text() == text && b->isVisible())
                return b;
        }
        return nullptr;
    }
    // Joins the text of the labels on top with "|", not just the heading, so tests ask whether it
    // contains a phrase.
    QString dialogTitle() const
    {
        QStringList texts;
        for (auto* l : navigator->top()->widget()->findChildren<QLabel*>())
            texts << l->text();
        return texts.join("|");
    }
    bool dialogOpen() const { return !navigator->top()->isPage(); }

    QWidget window;
    Navigator* navigator = nullptr;
    FakeSource source;
};

TEST_F(TrashViewTest, AnEmptyTrashOffersOnlyRefresh)
{
    NorvoTrashView* view = open({&source});
    EXPECT_FALSE(view->tickAllButton()->isEnabled());
    EXPECT_FALSE(view->putBackButton()->isEnabled());
    EXPECT_FALSE(view->deleteButton()->isEnabled());
    EXPECT_FALSE(view->emptyButton()->isEnabled());
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    const auto labels = view->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
        return l->text() == "The Trash is empty." && l->isVisible();
    }));
}

TEST_F(TrashViewTest, TickingEveryRowTurnsTickAllIntoUntickAll)
{
    const QDateTime now = QDateTime::currentDateTime();
    source.items = {rowAt("a", now), rowAt("b", now.addSecs(-5))};
    NorvoTrashView* view = open({&source});
    view->tick(view->rows().first());
    EXPECT_EQ(view->tickAllButton()->text(), "Tick all");
    EXPECT_TRUE(view->putBackButton()->isEnabled());
    // With one of two rows ticked the button still ticks: it adds the missing row and does not
    // turn the first one off. Its meaning changes only once both are ticked.
    view->tickAllButton()->click();
    EXPECT_TRUE(waitUntil([&] { return view->ticked().size() == 2; }));
    EXPECT_EQ(view->tickAllButton()->text(), "Untick all");
    view->tickAllButton()->click();
    EXPECT_TRUE(waitUntil([&] { return view->ticked().isEmpty(); }));
    EXPECT_FALSE(view->deleteButton()->isEnabled());
}

// A single ticked row is asked about by name, several by their number. Cancel and Escape both
// leave the source alone.
TEST_F(TrashViewTest, DeleteForeverAsksByNameOrCountAndCancelChangesNothing)
{
    const QDateTime now = QDateTime::currentDateTime();
    source.items = {rowAt("x.txt", now), rowAt("y", now.addSecs(-1)), rowAt("z", now.addSecs(-2))};
    NorvoTrashView* view = open({&source});

    view->tick(view->rows().first());
    view->deleteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    EXPECT_TRUE(dialogTitle().contains("Delete \"x.txt\" forever?")) << dialogTitle().toStdString();
    EXPECT_TRUE(dialogTitle().contains("This cannot be undone."));
    dialogButton("Cancel")->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    EXPECT_TRUE(source.erased.isEmpty());

    view->tickAllButton()->click();
    view->deleteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    EXPECT_TRUE(dialogTitle().contains("Delete 3 items forever?")) << dialogTitle().toStdString();
    QTest::keyClick(navigator->top()->widget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    EXPECT_TRUE(source.erased.isEmpty());

    // Delete is pressed again without ticking anew, so this also shows that the ticks outlive a
    // dismissed dialog.
    view->deleteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    dialogButton("Delete forever")->click();
    ASSERT_TRUE(waitUntil([&] { return source.erased.size() == 3; }));
}

TEST_F(TrashViewTest, TheKeyboardTicksAllWithCtrlAAndDeletesAfterTheSameQuestion)
{
    const QDateTime now = QDateTime::currentDateTime();
    source.items = {rowAt("x.txt", now), rowAt("y", now.addSecs(-1))};
    NorvoTrashView* view = open({&source});
    // Key presses need the list to hold the focus, and that needs an active window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->list()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == view->list(); }));

    // Delete with nothing ticked asks nothing and erases nothing.
    QTest::keyClick(view->list(), Qt::Key_Delete);
    // Runs pending events first; a dialog that was only queued would otherwise go unnoticed.
    ASSERT_TRUE(handlePosted());
    EXPECT_FALSE(dialogOpen());

    QTest::keyClick(view->list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->ticked().size(), 2);
    QTest::keyClick(view->list(), Qt::Key_A, Qt::ControlModifier); // ticks, never unticks
    EXPECT_EQ(view->ticked().size(), 2);

    QTest::keyClick(view->list(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    EXPECT_TRUE(dialogTitle().contains("Delete 2 items forever?")) << dialogTitle().toStdString();
    dialogButton("Cancel")->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    EXPECT_TRUE(source.erased.isEmpty());

    // The dialog may have taken the focus, so the list gets it back before the next key.
    view->list()->setFocus();
    QTest::keyClick(view->list(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    dialogButton("Delete forever")->click();
    ASSERT_TRUE(waitUntil([&] { return source.erased.size() == 2; }));
}

TEST_F(TrashViewTest, ItemsThatCannotGoAreNamedWithTheirReason)
{
    const QDateTime now = QDateTime::currentDateTime();
    source.items = {rowAt("x", now), rowAt("y", now.addSecs(-1)), rowAt("z", now.addSecs(-2))};
    source.refused = {{"x", "Permission denied: /home/u"}, {"y", "File name too long"}};
    NorvoTrashView* view = open({&source});

    view->tickAllButton()->click();
    view->putBackButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        // Two of the three rows are refused. The first of them, x as the newest, is named with its
        // reason, and the other is only counted.
        return NotificationBar::lastMessage() ==
               "Put back 1 item. Could not put back \"x\": Permission denied: /home/u (and 1 other)";
    })) << NotificationBar::lastMessage().toStdString();

    source.refused = {{"y", "Read-only file system"}};
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    // Rows may still be ticked after the reload, and pressing "Untick all" would clear them, so
    // the button is used only while it offers to tick.
    if (view->tickAllButton()->text() == "Tick all")
        view->tickAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return view->ticked().size() == 3; }));
    view->deleteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    dialogButton("Delete forever")->click();
    ASSERT_TRUE(waitUntil([&] {
        // Only the failure is told here; unlike putting back, the message does not count the two
        // rows that were deleted.
        return NotificationBar::lastMessage() == "Could not delete \"y\": Read-only file system";
    })) << NotificationBar::lastMessage().toStdString();
    EXPECT_EQ(source.erased, (QList<QString>{"x", "z"}));
}

TEST_F(TrashViewTest, TheFirstTickLeavesTheRowsWhereTheyAre)
{
    const QDateTime now = QDateTime::currentDateTime();
    source.items = {rowAt("a", now), rowAt("b", now.addSecs(-5))};
    NorvoTrashView* view = open({&source});
    // Measured in the view's own coordinates, so it catches the whole list being pushed down as
    // well as a scroll inside it.
    const auto rowTop = [&] {
        const QRect first = view->list()->visualRect(view->list()->model()->index(0, 0));
        return view->list()->viewport()->mapTo(view, first.topLeft()).y();
    };
    ASSERT_TRUE(handlePosted());
    const int before = rowTop();
    view->tick(view->rows().first());
    ASSERT_TRUE(waitUntil([&] { return view->ticked().size() == 1; }));
    ASSERT_TRUE(handlePosted());
    EXPECT_EQ(rowTop(), before);
}

TEST_F(TrashViewTest, RowsWearTheIconsOfTheFilesTab)
{
    const QDateTime now = QDateTime::currentDateTime();
    TrashRow folder = rowAt("Projects", now);
    folder.folder = true;
    source.items = {folder, rowAt("notes.txt", now.addSecs(-1))};
    NorvoTrashView* view = open({&source});
    ASSERT_TRUE(handlePosted());
    const QImage shot = view->list()->viewport()->grab().toImage();
    // Counts pixels near the folder colour in the left 80 units of a row. The picture is in device
    // pixels while the row's rectangle is not, so each bound is scaled: at a ratio of 2 the strip
    // is 160 pixels wide.
    const auto amberIn = [&](int row) {
        const QRect r = view->list()->visualRect(view->list()->model()->index(row, 0));
        const qreal dpr = shot.devicePixelRatio();
        int amber = 0;
        for (int y = int(r.top() * dpr); y < int(r.bottom() * dpr); ++y)
            for (int x = int(r.left() * dpr); x < int((r.left() + 80) * dpr); ++x) {
                const QColor c = shot.pixelColor(x, y);
                const QColor want = FileIcons::folder().colour.value();
                // Smooth edges blend with the background, so each channel may differ by up to 23.
                if (std::abs(c.red() - want.red()) < 24 && std::abs(c.green() - want.green()) < 24 &&
                    std::abs(c.blue() - want.blue()) < 24)
                    ++amber;
            }
        return amber;
    };
    EXPECT_GT(amberIn(0), 20) << "a folder is amber, as in the Files tab";
    EXPECT_EQ(amberIn(1), 0);
}

TEST_F(TrashViewTest, RowsOfAllSourcesAreInterleavedNewestFirst)
{
    FakeSource other;
    const QDateTime now = QDateTime::currentDateTime();
    source.items = {rowAt("a1", now.addSecs(-10)), rowAt("a2", now.addSecs(-30))};
    // The newer row is second in its own source, so the view has to sort the joined rows by time
    // and cannot just trust the order it receives.
    other.items = {rowAt("b1", now.addSecs(-20)), rowAt("b2", now)};
    NorvoTrashView* view = open({&source, &other});
    QStringList order;
    for (const TrashRow& r : view->rows())
        order << r.id;
    EXPECT_EQ(order, (QStringList{"b2", "a1", "b1", "a2"}));
    EXPECT_EQ(view->list()->model()->rowCount(), 4);
}

TEST_F(TrashViewTest, PullingTheListDownPastItsTopReloads)
{
    source.items = {rowAt("a", QDateTime::currentDateTime())};
    NorvoTrashView* view = open({&source});
    // Opening the view has already loaded once, so the count is taken from here.
    const int before = source.asked;
    QWidget* viewport = view->list()->viewport();
    const QPointF at(20, 20);
    auto wheelUp = [&](int delta) {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    };
    wheelUp(120);
    ASSERT_TRUE(handlePosted());
    EXPECT_EQ(source.asked, before) << "one notch is not yet a pull";
    wheelUp(120);
    ASSERT_TRUE(waitUntil([&] { return source.asked == before + 1; }));
    // Up to here a second notch of 120 completed a pull. Now one notch down clears what was
    // gathered, and the single notch up that follows is again too little.
    wheelUp(-120);
    wheelUp(120);
    ASSERT_TRUE(handlePosted());
    EXPECT_EQ(source.asked, before + 1) << "scrolling down starts the pull over";
}

// Runs the same view over the real bin, so that files, index and page are tested together.
class RecycleBinViewTest : public TrashViewTest
{
protected:
    TestDir dir;
    QString root = dir.folder("root");
    NorvoTrash trash{[this]() -> QCoro::Task<QStringList> { co_return QStringList{root}; }};
};

TEST_F(RecycleBinViewTest, PuttingBackCountsWhatCameBackAndNamesWhatDidNot)
{
    const auto entries = runSync(trash.putAll({dir.file("root/a.txt", "a"), dir.file("root/b.txt", "b")}));
    int changes = 0;
    NorvoTrashView* view = open({&trash}, [&] { ++changes; });
    ASSERT_EQ(view->rows().size(), 2);
    // The file vanishes after the view has listed it, so the view acts on a row that is out of
    // date.
    QFile::remove(entries.first().bin); // vanished from the bin by hand
    view->tickAllButton()->click();
    view->putBackButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        return NotificationBar::lastMessage() == "Put back 1 item. Could not put back \"a.txt\": It is gone";
    }))
        << NotificationBar::lastMessage().toStdString();
    // Two rows were handled, but the callback runs once for the whole action.
    EXPECT_EQ(changes, 1);
    // The row of a.txt goes as well, though it was not put back: with its item gone there is
    // nothing left to offer.
    EXPECT_TRUE(waitUntil([&] { return view->rows().isEmpty(); }));
    EXPECT_EQ(dir.read("root/b.txt"), "b");
}

TEST_F(RecycleBinViewTest, ADeletionElsewhereShowsWithoutARefresh)
{
    NorvoTrashView* view = open({&trash});
    ASSERT_TRUE(view->rows().isEmpty());
    // The put goes straight to the service and the test asks for no reload, so the view must have
    // heard of the change by itself.
    runSync(trash.putAll({dir.file("root/new.txt", "n")}));
    ASSERT_TRUE(waitUntil([&] { return view->rows().size() == 1; }));
    EXPECT_EQ(view->rows().first().name, "new.txt");
}

} // namespace
