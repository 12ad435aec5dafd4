/*
 * Drives a FilesView the way a user would, over a small set of folders made anew for each test,
 * and checks what its rows, labels, tool buttons, tree and saved preferences then show. The view
 * loads folders in the background, so a test makes a view, waits until it has settled on the
 * expected folder, and then clicks or reads. Widgets are found by object name or button text,
 * which ties these tests to those strings. Preferences is one shared instance, which is how a
 * second view in the same test picks up what the first one saved.
 */
#include <functional>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "files_ui_fixture.h"
#include "norvo_files/services/folder_sizing.h"
#include "norvo_files/ui/file_row_delegate.h"
#include "norvo_files/ui/files_view.h"
#include "norvo_files/ui/folder_tree.h"
#include "norvo_ui/controls/norvo_filter_chip.h"
#include "norvo_ui/controls/norvo_pane_divider.h"
#include "norvo_ui/controls/norvo_toggle_chip.h"
#include "norvo_ui/controls/norvo_tool_button.h"
#include "norvo_ui/theme/icon_font.h"
#include "support/plain_user.h"
#include "support/read_only_folder.h"

#include <sys/stat.h>

using namespace norvo;
using namespace norvo::test;

namespace {

// googletest builds a new fixture object for each test, so a file one test adds under the roots is
// not there for the next.
class FilesViewTest : public ::testing::Test
{
protected:
    FilesViewTest()
    {
        // These sizes feed the texts and orders expected below. 1536 bytes reads as 1.5 KB, while
        // 1023, one short of a kilobyte, still reads in bytes. Docs is totalled through its
        // subfolder: 2048 + 10 = 2058 bytes, shown as 2.0 KB in 2 files. Largest first that gives
        // Docs, b.txt, a.png, Empty.
        roots.dir.file("home/b.txt", QByteArray(1536, 'x'));
        roots.dir.file("home/a.png", QByteArray(1023, 'x'));
        roots.dir.file("home/Docs/one.pdf", QByteArray(2048, 'x'));
        roots.dir.file("home/Docs/Deep/two.txt", QByteArray(10, 'x'));
        roots.dir.file("home/.hidden", "h");
        roots.dir.folder("home/Empty");
    }

    // The size is set before the view is shown, so the first layout already has the width that the
    // pane tests measure. The caller owns the view, and may hold two at once to compare a reopened
    // one.
    std::unique_ptr<FilesView> makeView(bool showTree = true, QSize size = {1000, 600})
    {
        auto view = std::make_unique<FilesView>(showTree);
        view->resize(size);
        view->show();
        return view;
    }
    // Both halves are needed: the folder name alone could match while its rows are still being
    // loaded, and "not loading" alone could be true of the folder shown before. The result is
    // false if the wait runs out, so tests assert it before they touch rows.
    static bool openOn(const FilesView& view, const QString& folder)
    {
        return waitUntil([&] { return view.folder() == folder && !view.isLoading(); });
    }
    // Looks through the whole widget tree below the view for an object name, and gives null if the
    // name is absent or the widget is not a T.
    template<typename T = QWidget>
    static T* part(const FilesView& view, const char* name)
    {
        return view.findChild<T*>(QString::fromLatin1(name));
    }
    // Matches on the button's text. Hidden buttons are found too, which lets a test ask whether
    // "Tick all" is hidden after "Untick all" has taken its place.
    static NorvoToolButton* tool(const FilesView& view, const QString& label)
    {
        for (auto* b : view.findChildren<NorvoToolButton*>())
            if (b->text() == label)
                return b;
        return nullptr;
    }
    // The row's rectangle is in viewport coordinates, so the click must go to the viewport and not
    // to the list itself. Without onTickBox the click lands 120 pixels in from the row's left
    // edge, clear of the tick box, and counts as a tap on the row.
    static void clickRow(FilesView& view, int row, bool onTickBox = false)
    {
        auto* list = part<QListView>(view, "filesList");
        const QRect r = list->visualRect(list->model()->index(row, 0));
        const QPoint at = onTickBox ? FileRowDelegate::tickRect(r).center() : QPoint(r.left() + 120, r.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // Owns the folders on disk; as a fixture member it outlives the views that the test bodies
    // create.
    FilesRoots roots;
};

TEST_F(FilesViewTest, WithNothingSavedTheFirstRootOpensFoldersFirst)
{
    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    EXPECT_EQ(rowNames(*view->model()), QStringList({"Docs", "Empty", "a.png", "b.txt"}));
    EXPECT_EQ(part<QLabel>(*view, "filesTitle")->text(), "Home");
    // Home is itself a root, so there is nothing to go up to.
    EXPECT_FALSE(part<QToolButton>(*view, "filesUp")->isEnabled());
    EXPECT_EQ(view->roots().size(), 3);
    EXPECT_EQ(Preferences::instance().getString("norvo_files.view.folder"), roots.home());
}

TEST_F(FilesViewTest, SavedFolderOpensOnlyWhenItIsOnADriveAndStillThere)
{
    const QString docs = roots.home("Docs");
    // Each case is a saved path and the folder that must open for it. A path that exists but lies
    // under no root falls back to the first root just as a vanished one does.
    const struct
    {
        QString saved;
        QString opens;
    } cases[] = {
        {docs, docs},
        {roots.home("Gone"), roots.home()},                  // no longer exists
        {roots.dir.path("elsewhere"), roots.home()},         // on no drive
        {roots.dir.path("media/usb"), roots.dir.path("media/usb")},
    };
    roots.dir.folder("elsewhere");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved.toStdString());
        Preferences::instance().setString("norvo_files.view.folder", c.saved);
        // The view is made after the preference is written, because the saved folder is taken up
        // when a view starts.
        auto view = makeView();
        EXPECT_TRUE(openOn(*view, c.opens));
    }
}

TEST_F(FilesViewTest, RowTextsShowSizesAndFolderTotals)
{
    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    // Folder totals arrive after the listing. Until then a folder's line contains "Calculating",
    // so comparing the lines earlier would depend on timing.
    ASSERT_TRUE(waitUntil([&] { return !rowLines(*view->model()).join("|").contains("Calculating"); }));
    EXPECT_EQ(rowLines(*view->model()),
              QStringList({"2.0 KB · 2 files", "0 B · 0 files", "1023 B", "1.5 KB"}));
    const QModelIndex docs = view->model()->index(0);
    EXPECT_EQ(docs.data(FilesModel::IconRole).toString(), "folder");
    EXPECT_EQ(view->model()->index(2).data(FilesModel::IconRole).toString(), "image");
    // Folders are solid among the outlined file symbols.
    EXPECT_EQ(docs.data(FilesModel::IconStyleRole).toInt(), int(IconFont::Style::filled));
    EXPECT_EQ(view->model()->index(2).data(FilesModel::IconStyleRole).toInt(), int(IconFont::Style::outlined));
}

TEST_F(FilesViewTest, SortChoicesReorderRowsAndAreKept)
{
    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    // Sorting by size needs the folder totals. An empty list of running jobs is also what one
    // would see before sizing has begun, so the test also waits for two results, one each for Docs
    // and Empty.
    ASSERT_TRUE(waitUntil([&] { return view->sizing().sizing().isEmpty() && view->sizing().sizes().size() >= 2; }));
    auto* chip = part<NorvoFilterChip>(*view, "filesSortChip");
    EXPECT_EQ(chip->text(), "Name");
    EXPECT_EQ(chip->toolTip(), "Sort by");

    view->setSort(SortBy::size); // largest first, folders among files
    EXPECT_EQ(rowNames(*view->model()), QStringList({"Docs", "b.txt", "a.png", "Empty"}));
    EXPECT_EQ(chip->text(), "Size");
    EXPECT_EQ(chip->iconName(), "arrow_downward");
    // Choosing the current key again reverses its direction, while choosing another key starts in
    // that key's own first direction: descending for size, ascending for type.
    view->setSort(SortBy::size); // then smallest first
    EXPECT_EQ(rowNames(*view->model()), QStringList({"Empty", "a.png", "b.txt", "Docs"}));
    EXPECT_EQ(chip->iconName(), "arrow_upward");
    view->setSort(SortBy::type);
    EXPECT_EQ(rowNames(*view->model()), QStringList({"Docs", "Empty", "a.png", "b.txt"}));
    EXPECT_EQ(Preferences::instance().getString("norvo_files.view.sortBy"), "type");
    EXPECT_EQ(Preferences::instance().getBool("norvo_files.view.sortDescending"), false);

    // The first call moves from type to name, ascending; the second turns it to descending. The
    // new view below must read both parts back: names run backwards, yet folders still come before
    // files, hence Empty, Docs, b.txt, a.png.
    view->setSort(SortBy::name);
    view->setSort(SortBy::name);
    auto again = makeView();
    ASSERT_TRUE(openOn(*again, roots.home()));
    EXPECT_EQ(part<NorvoFilterChip>(*again, "filesSortChip")->text(), "Name");
    EXPECT_EQ(rowNames(*again->model()), QStringList({"Empty", "Docs", "b.txt", "a.png"}));
}

// Row 0 is Docs, since folders are listed before files. No row is ticked here, which matters
// because a tap ticks instead of opening once there is a tick.
TEST_F(FilesViewTest, TappingAFolderOpensItAndUpGoesBack)
{
    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    clickRow(*view, 0);
    ASSERT_TRUE(openOn(*view, roots.home("Docs")));
    EXPECT_EQ(rowNames(*view->model()), QStringList({"Deep", "one.pdf"}));
    EXPECT_EQ(part<QLabel>(*view, "filesTitle")->text(), "Docs");
    auto* up = part<QToolButton>(*view, "filesUp");
    ASSERT_TRUE(up->isEnabled());
    up->click();
    EXPECT_TRUE(openOn(*view, roots.home()));
}

TEST_F(FilesViewTest, AltUpOpensTheParentButNotAboveADrive)
{
    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    view->activateWindow();
    // Qt gives keyboard shortcuts to the active window, so without this wait the key press could
    // go unheard and the first check below would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_Up, Qt::AltModifier);
    // Lets work posted by the key press run first; otherwise an unwanted move to the parent might
    // not have shown yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->folder(), roots.home());

    runSync(view->open(roots.home("Docs/Deep")));
    QTest::keyClick(view.get(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(openOn(*view, roots.home("Docs")));
}

TEST_F(FilesViewTest, TicksDriveTheToolbarAndTheTickedLine)
{
    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    // Reads the strip in child order and leaves out hidden buttons, so "Untick all" is not in the
    // expected list while nothing is ticked.
    const QStringList labels = [&] {
        QStringList out;
        for (auto* b : part<QWidget>(*view, "filesToolStrip")->findChildren<NorvoToolButton*>())
            if (!b->isHidden())
                out.append(b->text());
        return out;
    }();
    EXPECT_EQ(labels, QStringList({"Info", "Undo", "Tick all", "New folder", "New file", "Copy to", "Move to",
                                   "Share", "Rename", "Delete", "Refresh"}));
    EXPECT_EQ(tool(*view, "Info")->toolTip(), "Information about the ticked item");
    EXPECT_EQ(tool(*view, "Delete")->toolTip(), "Delete (to the Trash for a week)");

    const QStringList tickDependent = {"Info", "Copy to", "Move to", "Share", "Rename", "Delete"};
    // Returns the names whose buttons are enabled, in the order asked, so that a failed comparison
    // shows which buttons differ.
    auto enabled = [&](const QStringList& names) {
        QStringList out;
        for (const QString& n : names)
            if (tool(*view, n)->isEnabled())
                out.append(n);
        return out;
    };
    EXPECT_EQ(enabled(tickDependent), QStringList());
    // Undo is the one name asked for here that is missing from the expected list: it starts
    // disabled in a fresh view.
    EXPECT_EQ(enabled({"Undo", "Tick all", "New folder", "New file", "Refresh"}),
              QStringList({"Tick all", "New folder", "New file", "Refresh"}));
    auto* ticked = part<QLabel>(*view, "filesTicked");
    EXPECT_FALSE(ticked->isVisible());

    // Row 2 is a.png. With exactly one item ticked, each tick-dependent button is on, Info and
    // Rename included.
    clickRow(*view, 2, true);
    EXPECT_TRUE(ticked->isVisible());
    EXPECT_EQ(ticked->text(), "1 ticked");
    EXPECT_EQ(enabled(tickDependent), tickDependent);

    clickRow(*view, 0); // with a tick on screen a tap ticks instead of opening
    EXPECT_EQ(ticked->text(), "2 ticked");
    EXPECT_EQ(view->folder(), roots.home());
    // The ticks are now a.png and Docs. Info and Rename drop out because they work on a single
    // item, while the other four accept several.
    EXPECT_EQ(enabled(tickDependent), QStringList({"Copy to", "Move to", "Share", "Delete"}));

    tool(*view, "Tick all")->click();
    // Four is the number of listed rows; .hidden is in the folder but not listed, so it is not
    // ticked.
    EXPECT_EQ(ticked->text(), "4 ticked");
    EXPECT_TRUE(tool(*view, "Tick all")->isHidden());
    tool(*view, "Untick all")->click();
    EXPECT_FALSE(ticked->isVisible());
    EXPECT_FALSE(tool(*view, "Tick all")->isHidden());
}

TEST_F(FilesViewTest, EmptyFolderSaysSoAndHiddenFilesFollowTheSetting)
{
    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    EXPECT_FALSE(part<QLabel>(*view, "filesEmpty")->isVisible());
    runSync(view->open(roots.home("Empty")));
    EXPECT_TRUE(part<QLabel>(*view, "filesEmpty")->isVisible());
    EXPECT_EQ(part<QLabel>(*view, "filesEmpty")->text(), "Nothing in this folder.");

    runSync(view->open(roots.home()));
    // The open view must follow the setting without being reopened. It does so in its own time,
    // hence the waits. The second change checks the way back and leaves the shared setting hiding
    // such files again.
    FilesSettings::instance().setHideHidden(false);
    EXPECT_TRUE(waitUntil([&] { return rowNames(*view->model()).contains(".hidden"); }));
    FilesSettings::instance().setHideHidden(true);
    EXPECT_TRUE(waitUntil([&] { return !rowNames(*view->model()).contains(".hidden"); }));
}

// A folder the user cannot read neither sizes nor opens as an empty one;
// the way back out of it still works.
TEST_F(FilesViewTest, AFolderThatCannotBeReadSaysSoInItsRowAndWhenOpened)
{
    // Permission bits do not hold back a superuser, so the refusal can be seen only while the test
    // runs as an ordinary user. The assertion stops the test if that could not be arranged.
    PlainUser user(roots.dir.path());
    ASSERT_TRUE(user.permissionsApply());
    roots.dir.file("home/Locked/secret.txt", "s");
    // Objects are destroyed in reverse order, so the lock on this folder is undone before the
    // switch of user is.
    UnreadableFolder locked(roots.home("Locked"));
    ASSERT_TRUE(locked.done());

    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    ASSERT_TRUE(waitUntil([&] { return !rowLines(*view->model()).join("|").contains("Calculating"); }));
    EXPECT_EQ(rowNames(*view->model()), QStringList({"Docs", "Empty", "Locked", "a.png", "b.txt"}));
    EXPECT_EQ(rowLines(*view->model()),
              QStringList({"2.0 KB · 2 files", "0 B · 0 files", "Cannot be read: Permission denied",
                           "1023 B", "1.5 KB"}));

    // Row 2 is Locked, between the other folders and the files. An unreadable folder still opens:
    // the view moves there, has no rows and gives the reason in the empty label.
    clickRow(*view, 2);
    ASSERT_TRUE(openOn(*view, roots.home("Locked")));
    EXPECT_EQ(view->model()->rowCount(), 0);
    auto* empty = part<QLabel>(*view, "filesEmpty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "This folder cannot be read: Permission denied");

    auto* up = part<QToolButton>(*view, "filesUp");
    ASSERT_TRUE(up->isEnabled());
    up->click();
    ASSERT_TRUE(openOn(*view, roots.home()));
    EXPECT_FALSE(empty->isVisible());
    // The same label serves both messages, so it must go back to the plain text after having shown
    // an error.
    runSync(view->open(roots.home("Empty")));
    EXPECT_EQ(empty->text(), "Nothing in this folder.");
}

// The first tick makes the ticked line appear. If that pushed the list down, the next click at the
// same spot would hit another row.
TEST_F(FilesViewTest, TheFirstTickLeavesTheRowsUnderThePointer)
{
    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    auto* list = part<QListView>(*view, "filesList");
    // The position is taken in the view's coordinates. Inside its own viewport the first row would
    // stay at the same place even if the whole list had moved.
    const auto rowTop = [&] {
        const QRect first = list->visualRect(list->model()->index(0, 0));
        return list->viewport()->mapTo(view.get(), first.topLeft()).y();
    };
    ASSERT_TRUE(handlePosted());
    const int before = rowTop();
    clickRow(*view, 0, true);
    ASSERT_TRUE(waitUntil([&] { return view->model()->ticked().size() == 1; }));
    // The layout may react to the tick through posted events, so these are handled before the
    // position is measured again.
    ASSERT_TRUE(handlePosted());
    EXPECT_EQ(rowTop(), before);
}

// Opening a deep folder expands its ancestors. Each level is indented by two spaces here, so Deep
// at depth 2 gets four. Empty is listed because Home is open, while Computer and usb are roots
// that stay closed.
TEST_F(FilesViewTest, OpeningAFolderRevealsItInTheTree)
{
    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    runSync(view->open(roots.home("Docs/Deep")));
    auto* tree = part<FolderTree>(*view, "folderTree");
    ASSERT_TRUE(waitUntil([&] { return tree->selected() == roots.home("Docs/Deep"); }));
    QStringList labels;
    for (const TreeRow& row : tree->treeRows())
        labels.append(QString(row.depth * 2, ' ') + row.label);
    EXPECT_EQ(labels, QStringList({"Home", "  Docs", "    Deep", "  Empty", "Computer", "usb"}));
}

// The tree is reached through the row of the open folder: in a short pane,
// among many folders, it is scrolled to that row, both down and back up.
TEST_F(FilesViewTest, OpeningAFolderScrollsTheTreeToItsRow)
{
    // Numbers are padded to two digits, f00 to f59, so sorting by name keeps them in numeric
    // order.
    for (int i = 0; i < 60; ++i)
        roots.dir.folder(QStringLiteral("home/f%1").arg(i, 2, 10, QChar(u'0')));
    roots.dir.folder("home/f55/inner");
    auto view = makeView(true, {1000, 300});
    ASSERT_TRUE(openOn(*view, roots.home()));
    auto* tree = part<FolderTree>(*view, "folderTree");
    // Rows of treeRows and of the model share their index. The row must lie wholly inside the
    // viewport; one that is cut off at an edge counts as not in view.
    const auto rowInView = [&](const QString& path) {
        const QList<TreeRow> rows = tree->treeRows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).path == path)
                return tree->viewport()->rect().contains(tree->visualRect(tree->model()->index(i, 0)));
        }
        return false;
    };
    // The order matters: f55/inner lies far down and needs a scroll downwards, and f01 then needs
    // one back up from there.
    for (const QString& folder : {roots.home("f55/inner"), roots.home("f01")}) {
        SCOPED_TRACE(folder.toStdString());
        runSync(view->open(folder));
        ASSERT_TRUE(waitUntil([&] { return tree->selected() == folder; }));
        ASSERT_TRUE(handlePosted());
        EXPECT_TRUE(rowInView(folder));
    }
}

// With nothing saved the left pane takes 38 percent of the width, but not less than 100 pixels:
// 1000 gives 380, 300 gives 114, and 200 would give 76 and is raised to 100.
TEST_F(FilesViewTest, TreeWidthFollowsTheAvailableWidth)
{
    const struct
    {
        int width;
        int tree;
    } cases[] = {{1000, 380}, {300, 114}, {200, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto view = makeView(true, {c.width, 500});
        QCoreApplication::processEvents();
        EXPECT_EQ(part<QWidget>(*view, "filesLeftPane")->width(), c.tree);
    }
}

// Plays a press, two moves and a release on a widget, dx pixels sideways in all. The local
// position is worked out again for each event, because the widget may have moved since the last
// one; one computed up front would be wrong after the first move.
void drag(QWidget* w, int dx)
{
    // The pointer moves on the screen while the divider moves under it.
    const QPointF start = w->mapToGlobal(QRectF(w->rect()).center());
    auto send = [&](QEvent::Type type, qreal offset, Qt::MouseButtons buttons) {
        const QPointF global = start + QPointF(offset, 0);
        QMouseEvent e(type, w->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    send(QEvent::MouseMove, dx / 2.0, Qt::LeftButton);
    send(QEvent::MouseMove, dx, Qt::LeftButton);
    // Qt reports the buttons still held after the event, so a release of the only button carries
    // none.
    send(QEvent::MouseButtonRelease, dx, Qt::NoButton);
}

TEST_F(FilesViewTest, DividerDragStopsAtBothEndsAndTheShareIsKept)
{
    auto view = makeView(true, {1000, 500});
    ASSERT_TRUE(openOn(*view, roots.home()));
    auto* left = part<QWidget>(*view, "filesLeftPane");
    // Both ends are tried with far more travel than there is room. On 1000 pixels the pane stops
    // at 100 and at 840.
    drag(part<QWidget>(*view, "filesDivider"), -2000);
    EXPECT_EQ(left->width(), 100);
    drag(part<QWidget>(*view, "filesDivider"), 5000);
    EXPECT_EQ(left->width(), 840);
    // The overshoot of the previous drag is not remembered: this one starts from the divider's
    // real place, so 840 - 340 = 500. What is saved is the share of the width, 500 / 1000 = 0.5.
    drag(part<QWidget>(*view, "filesDivider"), -340);
    EXPECT_EQ(left->width(), 500);
    EXPECT_EQ(Preferences::instance().getDouble("norvo_files.view.treeShare"), 0.5);

    auto again = makeView(true, {1000, 500});
    ASSERT_TRUE(openOn(*again, roots.home()));
    EXPECT_EQ(part<QWidget>(*again, "filesLeftPane")->width(), 500);
}

// The store writes its own line for a failed save; the view's line says
// which of its choices is lost: the open folder, the left pane's width.
TEST_F(FilesViewTest, ChoicesTheStoreCannotSaveAreLoggedByTheView)
{
    auto view = makeView(true, {1000, 500});
    ASSERT_TRUE(openOn(*view, roots.home()));
    // Writes out what opening the first folder saved while the store can still be written. Left
    // pending, it would fail together with the first case.
    ASSERT_TRUE(runSync(Preferences::instance().flush()));

    // The store's folder is read-only, and out of reach of "nobody" as well.
    ReadOnlyFolder readOnly(QFileInfo(Preferences::instance().filePath()).absolutePath());
    ASSERT_TRUE(readOnly.done());
    PlainUser user(roots.dir.path());
    ASSERT_TRUE(user.permissionsApply());

    const QString docs = roots.home("Docs");
    const struct
    {
        const char* what;
        std::function<void()> change;
        QString line;
    } cases[] = {
        {"place", [&] { runSync(view->open(docs)); }, "norvo: files place: not saved: " + docs},
        {"pane width", [&] { drag(part<QWidget>(*view, "filesDivider"), 120); },
         "norvo: files pane width: not saved: 0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        c.change();
        // The view's check waits on the same save as this flush, and hears of it first.
        const bool saved = runSync(Preferences::instance().flush());
        // The results are kept and checked only after the captured text has been fetched. An
        // assertion that left the loop before that would leave stderr captured.
        const bool handled = handlePosted();
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_FALSE(saved);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(err.contains(c.line)) << err.toStdString();
    }
}

TEST_F(FilesViewTest, HidingTheLeftPaneMovesTheChipIntoTheHeader)
{
    auto view = makeView(true);
    ASSERT_TRUE(openOn(*view, roots.home()));
    auto* chip = part<NorvoToggleChip>(*view, "filesLeftPaneChip");
    auto* pane = part<QWidget>(*view, "filesLeftPane");
    auto* header = part<QWidget>(*view, "filesHeader");
    EXPECT_TRUE(pane->isAncestorOf(chip));
    EXPECT_TRUE(chip->isOn());
    QList<bool> asked;
    // The signal carries the wanted state, false because the chip was on. The test then takes the
    // listener's part and calls setShowTree itself.
    QObject::connect(view.get(), &FilesView::showTreeRequested, [&](bool on) { asked.append(on); });
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(asked, QList<bool>({false}));

    view->setShowTree(false);
    EXPECT_FALSE(pane->isVisible());
    EXPECT_TRUE(header->isAncestorOf(chip));
    EXPECT_TRUE(chip->isVisible());
    EXPECT_FALSE(chip->isOn());
    // With the pane gone the list starts at the view's left edge, so no strip is left behind for
    // the pane or its divider.
    EXPECT_EQ(part<QListView>(*view, "filesList")->mapTo(view.get(), QPoint(0, 0)).x(), 0);
}

TEST_F(FilesViewTest, LongNamesMakeRowsScrollSideways)
{
    roots.dir.file("home/" + QString(150, QChar(u'W')) + ".txt");
    auto view = makeView(false, {600, 400});
    ASSERT_TRUE(openOn(*view, roots.home()));
    QCoreApplication::processEvents();
    // The bounds are wide because letter width depends on the font: over 150 letters, 1000 is
    // under 7 pixels each and 4000 more than 26. Either way the row is wider than the 600 pixel
    // view.
    EXPECT_GT(view->rowsWidth(), 1000);
    EXPECT_LE(view->rowsWidth(), 4000);
    EXPECT_GT(part<QListView>(*view, "filesList")->horizontalScrollBar()->maximum(), 0);
}

TEST_F(FilesViewTest, AFolderTooBigToSortAtOnceIsSortedInTheBackground)
{
    // The names are tied to this count: the last file is n - 1, and f05499 below holds only while
    // n is 5500. A change to kSortAtOnce needs that text changed as well.
    const int n = FilesView::kSortAtOnce + 500;
    for (int i = 0; i < n; ++i)
        roots.dir.file(QStringLiteral("home/big/f%1.txt").arg(i, 5, 10, QChar(u'0')));
    auto view = makeView();
    ASSERT_TRUE(openOn(*view, roots.home()));
    runSync(view->open(roots.home("big")));
    ASSERT_EQ(view->model()->rowCount(), n);
    EXPECT_EQ(view->model()->index(0).data().toString(), "f00000.txt");
    // Name ascending is already in force, so this reverses it. The chip changes at once, while the
    // rows may follow later, hence the wait for the new first row.
    view->setSort(SortBy::name);
    EXPECT_EQ(part<NorvoFilterChip>(*view, "filesSortChip")->iconName(), "arrow_downward");
    EXPECT_TRUE(waitUntil([&] { return view->model()->index(0).data().toString() == "f05499.txt"; }));
    EXPECT_EQ(view->model()->index(n - 1).data().toString(), "f00000.txt");
}

} // namespace
