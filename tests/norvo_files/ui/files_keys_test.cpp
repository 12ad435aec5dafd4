/*
 * Works a files view from outside, with keys, mouse clicks, the clipboard and drag events, and
 * judges it by the open folder, the messages and the files on disk. A shared fixture puts the view
 * in a Navigator, gives each case a folder with the same four entries and sets the focus on the
 * rows; a subclass adds drops from another application. File work goes on after a key press
 * returns, so tests wait for a message and for the view to settle before they look at files.
 * Folder history, path completion, clipboard formats and the choice between copy and move are also
 * tested without a window.
 */
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "files_ui_fixture.h"
#include "norvo_files/ui/file_actions.h"
#include "norvo_files/ui/files_clipboard.h"
#include "norvo_files/ui/files_drops.h"
#include "norvo_files/ui/files_go_to.h"
#include "norvo_files/ui/files_view.h"
#include "norvo_files/ui/folder_history.h"
#include "norvo_files/ui/folder_tree.h"
#include "norvo_trash/services/trash.h"
#include "norvo_trash/services/trash_paths.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/navigation/route.h"
#include "support/plain_user.h"

using namespace norvo;
using namespace norvo::test;

namespace {

bool clipboardEmpty()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return !data || data->formats().isEmpty();
}

// The Files tab as a page of the app's page stack, its rows list holding the
// keyboard focus as it does once the user clicked into it.
class FilesKeysTest : public ::testing::Test
{
public:
    FilesKeysTest()
    {
        ModalOverlay::setAnimationsEnabled(false);
        // The recycle bin is given roots inside the temporary folders while a test runs, so
        // deleted test files stay in there. The destructor hands over an empty function to end
        // that.
        const QStringList bins{roots.home(), roots.dir.path("sys"), roots.dir.path("media/usb")};
        RecycleBin::setRoots([bins]() -> QCoro::Task<QStringList> { co_return bins; });
        NotificationBar::dismissCurrent();
        QGuiApplication::clipboard()->clear();
    }
    ~FilesKeysTest() override
    {
        NotificationBar::dismissCurrent();
        RecycleBin::setRoots({});
    }

    // A fresh folder under home with two files and two folders, opened and focused.
    void openCase(const QString& name)
    {
        // Gives four rows, folders first: docs, music, apple.txt, melon.txt. Several tests count
        // on this order and on the number 4; song.mp3 lies deeper and is no row here. The files
        // are made before the folder is opened, so its first listing already holds them.
        folder = roots.home(name);
        roots.dir.file("home/" + name + "/apple.txt", "a");
        roots.dir.file("home/" + name + "/melon.txt", "mm");
        roots.dir.file("home/" + name + "/music/song.mp3", "x");
        roots.dir.folder("home/" + name + "/docs");
        // The window and the view are built on the first call. Later calls open another folder in
        // the same view, so its history carries over from case to case while the files are new.
        if (!view) {
            navigator.resize(1000, 700);
            navigator.show();
            navigator.pushPage([this] {
                view = new FilesView(false);
                return view;
            });
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
            // QApplication::focusWidget() is null while no window of the application is active,
            // and key() sends to that widget, so the window has to be active before a key is
            // pressed.
            navigator.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
            ASSERT_TRUE(
                waitUntil([&] { return view->folder() == roots.home() && !view->isLoading(); }));
        }
        runSync(view->open(folder));
        list()->setFocus();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list(); }));
    }
    QListView* list() const { return view->findChild<QListView*>(QStringLiteral("filesList")); }
    // Sends the key to whatever holds the focus, as a real keyboard would, and not straight to the
    // list. After a dialog, a menu or a change of folder the rows may need the focus back before a
    // key meant for them.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }
    QString currentName() const
    {
        const QModelIndex i = list()->currentIndex();
        return i.isValid() ? i.data().toString() : QString();
    }
    // A name without a row leaves the current row as it was, so the check at the end is what
    // catches it.
    void setCurrent(const QString& name)
    {
        for (int i = 0; i < view->model()->rowCount(); ++i)
            if (view->model()->index(i).data().toString() == name)
                list()->setCurrentIndex(view->model()->index(i));
        ASSERT_EQ(currentName(), name);
    }
    // An action counts as finished once its file work has ended and the view is no longer loading.
    // Looking at the files or starting the next case earlier could meet a half-done state.
    bool settled()
    {
        return waitUntil([&] { return !view->actions().busy() && !view->isLoading(); });
    }
    bool exists(const QString& rel) const { return QFileInfo::exists(folder + "/" + rel); }
    // Null while a page is on top, so a widget here means that a menu, sheet or dialog lies over
    // the files page.
    QWidget* topRoute() const
    {
        Route* top = navigator.top();
        return top && !top->isPage() ? top->widget() : nullptr;
    }
    NorvoTextDialog* question() { return waitForQuestion(navigator); }
    // Waits until the dialog is gone, so that the next key reaches the page and not the closing
    // dialog.
    void answer(const QString& text)
    {
        answerQuestion(navigator, text);
        ASSERT_TRUE(waitUntil([&] { return !topRoute(); }));
    }
    // Compares with the last message, whichever action raised it. An equal message that still
    // stands would match at once, so the loops over cases dismiss the bar before each one.
    bool says(const QString& message)
    {
        return waitUntil([&] { return NotificationBar::lastMessage() == message; });
    }

    FilesRoots roots;
    Navigator navigator;
    FilesView* view = nullptr;
    QString folder;
};

TEST_F(FilesKeysTest, EachKeyDoesItsActionOnTheRealView)
{
    struct Case
    {
        const char* what;
        std::function<void(FilesKeysTest&)> press;
        std::function<void(FilesKeysTest&)> check;
    };
    const Case cases[] = {
        {"Enter opens the current folder",
         [](FilesKeysTest& t) {
             t.setCurrent("music");
             t.key(Qt::Key_Return);
         },
         [](FilesKeysTest& t) {
             EXPECT_TRUE(waitUntil([&] { return t.view->folder() == t.folder + "/music"; }));
         }},
        {"Backspace goes up and the folder left is the current row",
         [](FilesKeysTest& t) {
             runSync(t.view->open(t.folder + "/docs"));
             t.key(Qt::Key_Backspace);
         },
         [](FilesKeysTest& t) {
             // The folder just left can become the current row only after the rows of its parent
             // are loaded, so the wait covers both.
             EXPECT_TRUE(
                 waitUntil([&] { return t.view->folder() == t.folder && !t.view->isLoading(); }));
             EXPECT_EQ(t.currentName(), QStringLiteral("docs"));
         }},
        {"Alt+Up goes up",
         [](FilesKeysTest& t) {
             runSync(t.view->open(t.folder + "/docs"));
             t.key(Qt::Key_Up, Qt::AltModifier);
         },
         [](FilesKeysTest& t) {
             EXPECT_TRUE(waitUntil([&] { return t.view->folder() == t.folder; }));
         }},
        {"Down and Page Down move the current row",
         [](FilesKeysTest& t) {
             t.setCurrent("docs");
             t.key(Qt::Key_Down);
         },
         [](FilesKeysTest& t) {
             EXPECT_EQ(t.currentName(), QStringLiteral("music"));
             // The four rows fit on one page, so Page Down stops at the last, melon.txt, and one
             // step up from there is apple.txt. Down from docs had reached music, the second row.
             t.key(Qt::Key_PageDown);
             EXPECT_EQ(t.currentName(), QStringLiteral("melon.txt")); // the last row
             t.key(Qt::Key_Up);
             EXPECT_EQ(t.currentName(), QStringLiteral("apple.txt"));
         }},
        {"Typing letters jumps to the first name starting with them",
         [](FilesKeysTest& t) {
             // Both music and melon.txt start with "m", and music is the first after docs. Only
             // the two letters taken together lead to melon.txt, so this shows that letters typed
             // in a row are joined.
             t.setCurrent("docs");
             QTest::keyClicks(t.list(), QStringLiteral("me"));
         },
         [](FilesKeysTest& t) { EXPECT_EQ(t.currentName(), QStringLiteral("melon.txt")); }},
        {"Ctrl+A ticks every row and Escape unticks them",
         [](FilesKeysTest& t) { t.key(Qt::Key_A, Qt::ControlModifier); },
         [](FilesKeysTest& t) {
             EXPECT_EQ(t.view->model()->ticked().size(), 4);
             t.key(Qt::Key_Escape);
             EXPECT_TRUE(t.view->model()->ticked().isEmpty());
         }},
        {"Delete sends the current row to the Trash with Undo, Ctrl+Z brings it back",
         [](FilesKeysTest& t) {
             t.setCurrent("apple.txt");
             t.key(Qt::Key_Delete);
         },
         [](FilesKeysTest& t) {
             EXPECT_TRUE(t.says(QStringLiteral("Moved 1 item to the Trash.")));
             EXPECT_TRUE(t.settled());
             EXPECT_FALSE(t.exists("apple.txt"));
             // The focus is put on the rows again, since key() follows it and the row that was
             // current has just gone.
             t.list()->setFocus();
             t.key(Qt::Key_Z, Qt::ControlModifier);
             EXPECT_TRUE(t.says(QStringLiteral("Undone: Moved 1 item to the Trash.")));
             EXPECT_TRUE(waitUntil([&] { return t.exists("apple.txt"); }));
         }},
        {"Delete takes the ticked rows when there are some",
         [](FilesKeysTest& t) {
             // Ticks win over the current row: docs is current but not ticked, so it must still
             // exist afterwards.
             t.view->model()->setTicked({t.folder + "/apple.txt", t.folder + "/melon.txt"});
             t.setCurrent("docs");
             t.key(Qt::Key_Delete);
         },
         [](FilesKeysTest& t) {
             EXPECT_TRUE(t.says(QStringLiteral("Moved 2 items to the Trash.")));
             EXPECT_TRUE(t.exists("docs"));
             EXPECT_FALSE(t.exists("apple.txt"));
             EXPECT_FALSE(t.exists("melon.txt"));
         }},
        {"F2 renames the current row, its name without the extension selected",
         [](FilesKeysTest& t) {
             t.setCurrent("melon.txt");
             t.key(Qt::Key_F2);
         },
         [](FilesKeysTest& t) {
             NorvoTextDialog* q = t.question();
             ASSERT_TRUE(q);
             auto* field = qobject_cast<QLineEdit*>(q->field());
             EXPECT_EQ(field->selectedText(), QStringLiteral("melon"));
             t.answer(QStringLiteral("lemon.txt"));
             EXPECT_TRUE(t.says(QStringLiteral("Renamed \"melon.txt\" to \"lemon.txt\".")));
             EXPECT_TRUE(t.exists("lemon.txt"));
         }},
        {"Ctrl+Shift+N makes a new folder",
         [](FilesKeysTest& t) { t.key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); },
         [](FilesKeysTest& t) {
             t.answer(QStringLiteral("fresh"));
             EXPECT_TRUE(t.says(QStringLiteral("Made folder \"fresh\".")));
             EXPECT_TRUE(QFileInfo(t.folder + "/fresh").isDir());
         }},
        {"F5 reads the folder again",
         [](FilesKeysTest& t) {
             // The file is written straight to disk, not through the view, so the listing in
             // memory lacks it until the folder is read again. The last part of the folder's path,
             // case11 here, is needed because the helper takes paths relative to the temporary
             // root.
             t.roots.dir.file("home/" + TrashPaths::nameOf(t.folder) + "/zebra.txt", "z");
             t.key(Qt::Key_F5);
         },
         [](FilesKeysTest& t) {
             EXPECT_TRUE(
                 waitUntil([&] { return rowNames(*t.view->model()).contains("zebra.txt"); }));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotificationBar::dismissCurrent();
        // A folder of its own keeps a rename or delete in one case from changing what the next one
        // finds.
        openCase(QStringLiteral("case%1").arg(++n));
        c.press(*this);
        c.check(*this);
        ASSERT_TRUE(settled());
    }
}

TEST_F(FilesKeysTest, CtrlFAndSlashAskForTheSearchField)
{
    openCase("search");
    QSignalSpy asked(view, &FilesView::searchRequested);
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(asked.size(), 1);
    key(Qt::Key_Slash);
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(FilesKeysTest, BackAndForwardWalkTheFoldersVisited)
{
    openCase("walk");
    // The visits so far are home, walk, docs and music, with music current. Alt+Left goes back to
    // docs and the mouse button to walk; Alt+Right and the other button return to docs and music.
    // After one more step back to docs, opening walk is a new visit, which drops music from the
    // way forward.
    runSync(view->open(folder + "/docs"));
    runSync(view->open(folder + "/music"));
    list()->setFocus();
    key(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return view->folder() == folder + "/docs"; }));
    // The mouse's back button on the rows goes one further.
    QTest::mouseClick(list()->viewport(), Qt::BackButton, {}, QPoint(30, 10));
    ASSERT_TRUE(waitUntil([&] { return view->folder() == folder; }));
    key(Qt::Key_Right, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return view->folder() == folder + "/docs"; }));
    QTest::mouseClick(list()->viewport(), Qt::ForwardButton, {}, QPoint(30, 10));
    ASSERT_TRUE(waitUntil([&] { return view->folder() == folder + "/music"; }));
    // A new visit ends the way forward.
    key(Qt::Key_Left, Qt::AltModifier);
    // The load is waited for as well, so that the next open does not overlap with the return to
    // docs.
    ASSERT_TRUE(
        waitUntil([&] { return view->folder() == folder + "/docs" && !view->isLoading(); }));
    runSync(view->open(folder));
    EXPECT_FALSE(view->history().canGoForward());
}

TEST_F(FilesKeysTest, TheTreeOpensAndFoldsFoldersFromTheKeyboard)
{
    openCase("treekeys");
    view->setShowTree(true);
    auto* tree = view->findChild<FolderTree*>();
    ASSERT_TRUE(tree);
    // Gives the position of a folder among the rows now shown, or -1. The rows are rebuilt when a
    // folder opens, so a position is looked up by path whenever it is needed and not kept.
    auto rowOf = [&](const QString& path) {
        const QList<TreeRow> rows = tree->treeRows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).path == path)
                return i;
        return -1;
    };
    ASSERT_TRUE(waitUntil([&] { return rowOf(folder + "/music") >= 0; }));
    tree->setFocus();
    tree->setCurrentIndex(tree->model()->index(rowOf(folder + "/music"), 0));
    QTest::keyClick(tree, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return view->folder() == folder + "/music"; }));
    EXPECT_TRUE(view->treeState().expanded.contains(folder + "/music"));
    // Opening the folder rebuilds the tree, and the current row has to be found again afterwards.
    // Reading the index at once could meet an invalid one, whose row is -1.
    ASSERT_TRUE(waitUntil([&] { return tree->currentIndex().isValid(); }));
    EXPECT_EQ(tree->treeRows().at(tree->currentIndex().row()).path,
              folder + "/music"); // kept across the rebuild
    // Left folds the current folder and Right unfolds it. The outcome is read from the set of
    // expanded folders in the view's state, not from the drawn rows.
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_FALSE(view->treeState().expanded.contains(folder + "/music"));
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(view->treeState().expanded.contains(folder + "/music"));
}

TEST(FolderHistory, VisitsBackAndForward)
{
    FolderHistory h;
    EXPECT_FALSE(h.back());
    h.visit("/a");
    h.visit("/a"); // a reload is no visit
    h.visit("/b");
    h.visit("/c");
    EXPECT_EQ(h.back(), QStringLiteral("/b"));
    EXPECT_EQ(h.back(), QStringLiteral("/a"));
    EXPECT_FALSE(h.back());
    EXPECT_EQ(h.forward(), QStringLiteral("/b"));
    // The history holds /a, /b, /c with /b current. The new visit cuts off /c and adds /d, giving
    // /a, /b, /d: nothing lies ahead, and one step back is /b.
    h.visit("/d");
    EXPECT_FALSE(h.forward());
    EXPECT_EQ(h.back(), QStringLiteral("/b"));
    // These are 10 more visits than the history keeps, so the oldest drop out, /a and /b among
    // them. With kMaxFolders entries left and the newest current, back succeeds kMaxFolders - 1
    // times and then gives nothing, which ends the loop below.
    for (int i = 0; i < FolderHistory::kMaxFolders + 10; ++i)
        h.visit(QStringLiteral("/f%1").arg(i));
    int steps = 0;
    while (h.back())
        ++steps;
    EXPECT_EQ(steps, FolderHistory::kMaxFolders - 1);
}

TEST_F(FilesKeysTest, TheShortcutsSheetOpensOnF1AndCtrlSlash)
{
    openCase("sheet");
    for (auto [k, mods] : {std::pair{Qt::Key_F1, Qt::KeyboardModifiers()},
                           std::pair{Qt::Key_Slash, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        key(k, mods);
        QLabel* title = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // The sheet may not be open yet when the wait looks, so a missing route is treated as
            // an empty list of labels.
            for (QLabel* l : topRoute() ? topRoute()->findChildren<QLabel*>() : QList<QLabel*>())
                if (l->text() == QStringLiteral("Keyboard shortcuts"))
                    title = l;
            return title != nullptr;
        }));
        QStringList listed;
        for (QLabel* l : topRoute()->findChildren<QLabel*>(QStringLiteral("shortcutDoes")))
            listed.append(l->text());
        EXPECT_TRUE(listed.contains(QStringLiteral("Delete (to the Trash for a week)")));
        EXPECT_TRUE(listed.contains(QStringLiteral("Go to folder")));
        EXPECT_TRUE(listed.contains(QStringLiteral("Keyboard shortcuts")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !topRoute(); }));
        // The second key is sent to the focus widget too, so the rows need the focus again once
        // the sheet has closed.
        list()->setFocus();
    }
}

TEST_F(FilesKeysTest, GoToFolderCompletesWithTabAndRefusesWhatIsNoFolder)
{
    openCase("goto");
    // Makes albums the one folder inside music. The second Tab comes with nothing typed after the
    // slash and can still be completed, because song.mp3 beside it is a file and does not count.
    roots.dir.folder("home/goto/music/albums");
    key(Qt::Key_L, Qt::ControlModifier);
    NorvoTextDialog* q = question();
    ASSERT_TRUE(q);
    auto* field = qobject_cast<QLineEdit*>(q->field());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), folder);
    field->setText(folder + "/mu");
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->text(), folder + "/music/");
    EXPECT_EQ(QApplication::focusWidget(), field); // Tab completed instead of moving on
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->text(), folder + "/music/albums/");
    answer(field->text());
    ASSERT_TRUE(waitUntil([&] { return view->folder() == folder + "/music/albums"; }));

    list()->setFocus();
    key(Qt::Key_L, Qt::ControlModifier);
    // The path exists but is a file. The dialog closes all the same, the refusal comes as a
    // message, and the open folder stays as it was.
    answer(folder + "/apple.txt");
    EXPECT_TRUE(says("\"" + folder + "/apple.txt\" is not a folder that can be read."));
    EXPECT_EQ(view->folder(), folder + "/music/albums");
}

TEST(FilesGoTo, CompletesTheLastPartFromTheFoldersBesideIt)
{
    TestDir dir;
    dir.folder("p/alpha");
    dir.folder("p/alps");
    dir.folder("p/beta");
    dir.folder("p/.hidden");
    dir.file("p/alpine.txt", "x");
    const QString p = dir.path("p");
    struct Case
    {
        QString typed;
        QString completed;
    } cases[] = {
        {p + "/b", p + "/beta/"},
        {p + "/al", p + "/alp"}, // what both share; the file does not count
        {p + "/alph", p + "/alpha/"},
        {p + "/z", p + "/z"},
        {p + "/.h", p + "/.hidden/"},
        {p + "/", p + "/"}, // alpha, alps and beta share nothing
        {"nothing typed", "nothing typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // One matching folder is completed whole and gets a slash, ready for the next part.
        // Several are completed as far as they agree and get none: alpha and alps give "alp".
        // Without a match the text stays as typed. A typed dot finds the hidden folder.
        EXPECT_EQ(FilesGoTo::complete(c.typed), c.completed);
    }
    EXPECT_TRUE(FilesGoTo::readableFolder(p));
    EXPECT_FALSE(FilesGoTo::readableFolder(p + "/alpine.txt"));
    EXPECT_FALSE(FilesGoTo::readableFolder(p + "/gone"));
    // Spaces around the path and a slash at its end are dropped. The root is the exception, as it
    // would be left empty without its slash, and a leading "~" becomes the home folder.
    EXPECT_EQ(FilesGoTo::normalised(" " + p + "/beta/ "), p + "/beta");
    EXPECT_EQ(FilesGoTo::normalised("/"), QStringLiteral("/"));
    EXPECT_EQ(FilesGoTo::normalised("~/x"), QDir::homePath() + "/x");
}

TEST_F(FilesKeysTest, TheMenuKeyAndARightClickOpenTheRowsActions)
{
    openCase("menu");
    setCurrent("melon.txt");
    key(Qt::Key_Menu);
    QStringList labels;
    ASSERT_TRUE(waitUntil([&] {
        // The wait calls this again until it succeeds, so the labels of an earlier look are
        // dropped first; otherwise a menu caught half built would be listed twice.
        labels.clear();
        for (auto* b :
             topRoute() ? topRoute()->findChildren<QAbstractButton*>() : QList<QAbstractButton*>())
            if (!b->text().isEmpty()) // the icon circles are buttons without text
                labels.append(b->text());
        return !labels.isEmpty();
    }));
    EXPECT_EQ(labels,
              (QStringList{"Open", "Rename", "Copy to", "Move to", "Share", "Info", "Delete"}));
    // The menu acts on the row it was opened for: it is the one ticked.
    EXPECT_EQ(view->model()->ticked(), QSet<QString>{folder + "/melon.txt"});
    QAbstractButton* remove = nullptr;
    for (auto* b : topRoute()->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Delete"))
            remove = b;
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(says(QStringLiteral("Moved 1 item to the Trash.")));
    EXPECT_TRUE(settled());
    EXPECT_FALSE(exists("melon.txt"));

    // A right click on another row opens the same menu for that row.
    const QModelIndex docs = view->model()->index(0);
    ASSERT_EQ(docs.data().toString(), QStringLiteral("docs"));
    const QPoint at = list()->visualRect(docs).center();
    // A request for a context menu is an event of its own beside the mouse press, so it is sent by
    // hand. It carries the point twice, in the viewport's coordinates and on the screen, and goes
    // to the viewport, which is where the list receives mouse input.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list()->viewport(), &rightClick);
    ASSERT_TRUE(waitUntil([&] { return topRoute() != nullptr; }));
    EXPECT_EQ(view->model()->ticked(), QSet<QString>{folder + "/docs"});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !topRoute(); }));
}

TEST_F(FilesKeysTest, StatusLineShowsTheItemCountAndTheFreeSpace)
{
    openCase("status");
    auto* status = view->findChild<QLabel*>(QStringLiteral("filesStatus"));
    ASSERT_TRUE(status);
    // The ending " free" is taken as the sign that the line is complete. The 4 items are docs,
    // music, apple.txt and melon.txt; music holds song.mp3 alone, which also checks the singular.
    ASSERT_TRUE(waitUntil([&] { return status->text().endsWith(QStringLiteral(" free")); }));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("4 items · ")))
        << status->text().toStdString();
    runSync(view->open(folder + "/music"));
    ASSERT_TRUE(waitUntil([&] { return status->text().startsWith(QStringLiteral("1 item · ")); }))
        << status->text().toStdString();
    EXPECT_TRUE(status->isVisible());
}

// --------------------------------------------------------------- clipboard

TEST_F(FilesKeysTest, CopyHereWritesTheFormatsOtherFileManagersRead)
{
    openCase("copyout");
    view->model()->setTicked({folder + "/apple.txt", folder + "/melon.txt"});
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QList<QUrl> urls = data->urls();
    EXPECT_EQ(urls, (QList<QUrl>{QUrl::fromLocalFile(folder + "/apple.txt"),
                                 QUrl::fromLocalFile(folder + "/melon.txt")}));
    // This format is plain text: the verb on the first line, then one encoded URL per line, with
    // no newline after the last. The KDE entry beside it holds just the choice, "0" for copy and
    // "1" for cut, and relies on the URL list for the files.
    EXPECT_EQ(data->data("x-special/gnome-copied-files"),
              "copy\n" + QUrl::fromLocalFile(folder + "/apple.txt").toEncoded() + "\n" +
                  QUrl::fromLocalFile(folder + "/melon.txt").toEncoded());
    EXPECT_EQ(data->data("application/x-kde-cutselection"), QByteArray("0"));

    view->model()->setTicked({});
    setCurrent("docs"); // nothing ticked: the current row alone
    key(Qt::Key_X, Qt::ControlModifier);
    // The clipboard now holds other contents, so its data is asked for again; the pointer taken
    // before the cut may no longer be valid.
    data = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(data->data("x-special/gnome-copied-files"),
              "cut\n" + QUrl::fromLocalFile(folder + "/docs").toEncoded());
    EXPECT_EQ(data->data("application/x-kde-cutselection"), QByteArray("1"));
}

TEST_F(FilesKeysTest, PastingWhatOtherFileManagersWroteCopiesOrMovesWithUndo)
{
    TestDir elsewhere;
    elsewhere.file("out/one.txt", "1");
    elsewhere.file("out/two.txt", "2");
    elsewhere.file("out/three.txt", "3");
    const QString one = elsewhere.path("out/one.txt");
    const QString two = elsewhere.path("out/two.txt");
    const QString three = elsewhere.path("out/three.txt");
    struct Case
    {
        const char* what;
        std::function<QMimeData*()> data;
        QStringList pasted;     // names expected in the open folder afterwards
        QStringList stillThere; // sources still in place afterwards
        QString message;
        bool clipboardEmptied;
    };
    auto uri = [](const QString& p) { return QUrl::fromLocalFile(p).toEncoded(); };
    // The cases build on one another. The first copies one.txt and two.txt and leaves the sources
    // alone; the next two move them away and depend on the undo at the end of the loop to bring
    // them back. Each case pastes into a new folder, paste1 to paste4, which is the name its
    // message ends with.
    const Case cases[] = {
        {"GNOME copy",
         [&] {
             auto* d = new QMimeData;
             // No URL list is set, so the paths must come from this text alone. The newline at its
             // end must not count as a third file: the message speaks of 2 items.
             d->setData("x-special/gnome-copied-files",
                        "copy\n" + uri(one) + "\n" + uri(two) + "\n");
             return d;
         },
         {"one.txt", "two.txt"},
         {one, two},
         "Copied 2 items to paste1.",
         false},
        {"GNOME cut",
         [&] {
             auto* d = new QMimeData;
             // The same file is offered in both forms, as a text with the verb and as a URL. It
             // has to be moved once, hence "1 item" in the message.
             d->setData("x-special/gnome-copied-files", "cut\n" + uri(one));
             d->setUrls({QUrl::fromLocalFile(one)});
             return d;
         },
         {"one.txt"},
         {},
         "Moved 1 item to paste2.",
         true},
        {"KDE cut",
         [&] {
             auto* d = new QMimeData;
             d->setUrls({QUrl::fromLocalFile(two)});
             d->setData("application/x-kde-cutselection", "1");
             return d;
         },
         {"two.txt"},
         {},
         "Moved 1 item to paste3.",
         true},
        {"a plain URI list copies",
         [&] {
             auto* d = new QMimeData;
             d->setUrls({QUrl::fromLocalFile(three)});
             return d;
         },
         {"three.txt"},
         {three},
         "Copied 1 item to paste4.",
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotificationBar::dismissCurrent();
        openCase(QStringLiteral("paste%1").arg(++n));
        // The clipboard takes ownership of the object, so each case makes a new one on the heap at
        // this point and nothing here deletes it.
        QGuiApplication::clipboard()->setMimeData(c.data());
        key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(says(c.message));
        ASSERT_TRUE(settled());
        for (const QString& name : c.pasted)
            EXPECT_TRUE(exists(name)) << name.toStdString();
        for (const QString& source : c.stillThere)
            EXPECT_TRUE(QFileInfo::exists(source)) << source.toStdString();
        // The clipboard is let go of after a check of the sources off the UI thread.
        ASSERT_TRUE(waitUntilQuiet());
        // A copy can be pasted again and stays on the clipboard. After a move the sources are gone
        // from the paths it names, so the clipboard is emptied.
        EXPECT_EQ(clipboardEmpty(), c.clipboardEmptied);
        // The paste is one undoable step: the move comes back, the copy goes to the Trash.
        list()->setFocus();
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(says("Undone: " + c.message));
        ASSERT_TRUE(settled());
        for (const QString& name : c.pasted)
            EXPECT_FALSE(exists(name)) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(one));
    EXPECT_TRUE(QFileInfo::exists(two));
}

TEST_F(FilesKeysTest, PastingNeverReplacesAndRoundTripsThroughTheClipboard)
{
    openCase("roundtrip");
    // Copy here, paste in the same folder: a free name, nothing replaced.
    setCurrent("apple.txt");
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(says(QStringLiteral("Copied 1 item to roundtrip.")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(exists("apple (2).txt"));
    QFile original(folder + "/apple.txt");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), QByteArray("a"));

    // Cut here, paste into a subfolder: moved, and the clipboard let go.
    list()->setFocus();
    setCurrent("melon.txt");
    key(Qt::Key_X, Qt::ControlModifier);
    runSync(view->open(folder + "/docs"));
    list()->setFocus();
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(says(QStringLiteral("Moved 1 item to docs.")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(exists("docs/melon.txt"));
    EXPECT_FALSE(exists("melon.txt"));
    ASSERT_TRUE(waitUntil([] { return clipboardEmpty(); }));
    // The move has emptied the clipboard, so a second paste has to say that there is nothing
    // rather than look for melon.txt at its old path.
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(says(QStringLiteral("Nothing to paste: the clipboard holds no files.")));
}

TEST(FilesClipboard, ReadsEachFormOtherFileManagersWrite)
{
    struct Case
    {
        const char* what;
        QByteArray gnome;
        QList<QUrl> urls;
        QByteArray kde;
        std::optional<QStringList> paths;
        bool cut;
    };
    const Case cases[] = {
        {"GNOME copy",
         "copy\nfile:///a/b%20c.txt\nfile:///d",
         {},
         {},
         QStringList{"/a/b c.txt", "/d"},
         false},
        {"GNOME cut with a trailing newline", "cut\nfile:///a\n", {}, {}, QStringList{"/a"}, true},
        {"KDE cut", {}, {QUrl("file:///x")}, "1", QStringList{"/x"}, true},
        {"KDE copy", {}, {QUrl("file:///x")}, "0", QStringList{"/x"}, false},
        {"a URI list alone copies", {}, {QUrl("file:///y")}, {}, QStringList{"/y"}, false},
        {"remote URIs are no files", {}, {QUrl("https://example.org/f")}, {}, std::nullopt, false},
        {"an unknown verb falls back to the URI list",
         "link\nfile:///a",
         {QUrl("file:///z")},
         {},
         QStringList{"/z"},
         false},
        {"nothing", {}, {}, {}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        // A form that a case leaves null or empty is not set at all, so decode meets the data as
        // an application offering just the other forms would give it.
        if (!c.gnome.isNull())
            data.setData("x-special/gnome-copied-files", c.gnome);
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        if (!c.kde.isNull())
            data.setData("application/x-kde-cutselection", c.kde);
        const auto files = FilesClipboard::decode(&data);
        ASSERT_EQ(files.has_value(), c.paths.has_value());
        if (files) {
            EXPECT_EQ(files->paths, *c.paths);
            EXPECT_EQ(files->cut, c.cut);
        }
    }
    // What is written here reads back the same.
    for (bool cut : {false, true}) {
        // The space and the ü must be escaped in a URL, so the round trip also shows that encoding
        // and decoding match.
        const auto written = FilesClipboard::encode({"/p/one two", "/p/ü"}, cut);
        const auto read = FilesClipboard::decode(written.get());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->paths, (QStringList{"/p/one two", "/p/ü"}));
        EXPECT_EQ(read->cut, cut);
    }
}

// ---------------------------------------------------------- drag and drop

TEST(FilesDrops, TheKeysAndTheDrivesDecideCopyOrMove)
{
    using K = FilesDrops::Kind;
    struct Case
    {
        const char* what;
        Qt::KeyboardModifiers mods;
        bool fromHere;
        bool sameDrive;
        K kind;
    } cases[] = {
        {"same drive moves", {}, true, true, K::move},
        {"across drives copies", {}, true, false, K::copy},
        {"Ctrl copies on the same drive", Qt::ControlModifier, true, true, K::copy},
        {"Shift moves across drives", Qt::ShiftModifier, true, false, K::move},
        {"from another app copies", {}, false, true, K::copy},
        {"from another app with Shift moves", Qt::ShiftModifier, false, true, K::move},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A key decides first: Ctrl copies and Shift moves, wherever the files come from. Without
        // a key, files move only if they come from this app and stay on the same drive. Files from
        // another app are copied even when the drive is the same, so their owner keeps them.
        EXPECT_EQ(FilesDrops::choose(c.mods, c.fromHere, c.sameDrive), c.kind);
    }
    TestDir dir;
    dir.file("a/x.txt", "x");
    dir.folder("b");
    EXPECT_TRUE(FilesDrops::sameDrive({dir.path("a/x.txt")}, dir.path("b")));
    // A source that does not exist cannot be shown to lie on the same drive, so the answer is no,
    // and without a key that leads to a copy.
    EXPECT_FALSE(FilesDrops::sameDrive({dir.path("a/gone.txt")}, dir.path("b")));
    // /proc is a drive of its own on every Linux system.
    EXPECT_FALSE(FilesDrops::sameDrive({dir.path("a/x.txt")}, QStringLiteral("/proc")));
}

// Reuses the window, folders and helpers of the key tests and adds drops made of hand-sent events.
// The position and action of a drop go through the same handlers as a real drag, and points are
// given in the coordinates of the widget that receives the events.
class FilesDropTest : public FilesKeysTest
{
protected:
    // A drop from another application: Qt gives such a drop no source widget.
    void drop(QWidget* on, QPoint at, const QStringList& paths, Qt::KeyboardModifiers mods,
              bool leaveInstead = false)
    {
        // The events hold a pointer to this data, which ends with the call, so a receiver that
        // works on later has to take the paths out while it handles the drop.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.append(QUrl::fromLocalFile(p));
        data.setUrls(urls);
        // The events come in the order of a real drag: enter, move, then drop or leave. Copy and
        // move are both offered, so the action found after the move event is the receiver's own
        // choice from the keys and the place.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(on, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(on, &move);
        lastMoveAccepted = move.isAccepted();
        lastMoveAction = move.dropAction();
        if (leaveInstead) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(on, &leave);
            return;
        }
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           mods);
        QCoreApplication::sendEvent(on, &dropped);
        ASSERT_TRUE(dropped.isAccepted());
    }
    QPoint rowPoint(const QString& name)
    {
        // Gives the middle of the row in viewport coordinates. A fatal assertion cannot be used in
        // a function that returns a value, so a missing row is recorded as a failure and the point
        // (0, 0) is returned.
        for (int i = 0; i < view->model()->rowCount(); ++i)
            if (view->model()->index(i).data().toString() == name)
                return list()->visualRect(view->model()->index(i)).center();
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }
    QPoint emptyPoint() { return QPoint(40, list()->viewport()->height() - 5); }

    bool lastMoveAccepted = false;
    Qt::DropAction lastMoveAction = Qt::IgnoreAction;
};

TEST_F(FilesDropTest, FilesFromAnotherAppAreCopiedOrWithShiftMovedWhereTheyAreDropped)
{
    TestDir other;
    other.file("from/pic.png", "p");
    other.file("from/doc.pdf", "d");
    const QString pic = other.path("from/pic.png");
    const QString doc = other.path("from/doc.pdf");
    struct Case
    {
        const char* what;
        QString on; // row name, or empty for the list's empty space
        QString source;
        Qt::KeyboardModifiers mods;
        QString landsIn; // relative to the case folder
        bool moved;
        Qt::DropAction shown;
        QString message;
    };
    // One picture serves the first three cases, since a copy leaves its source in place. The file
    // row takes no drop of its own, so that case lands in the open folder, as empty space does.
    // Shift is the one thing here that turns a drop from another app into a move.
    const Case cases[] = {
        {"onto a folder row",
         "docs",
         pic,
         {},
         "docs/pic.png",
         false,
         Qt::CopyAction,
         "Copied 1 item to docs."},
        {"onto empty space: the open folder",
         {},
         pic,
         {},
         "pic.png",
         false,
         Qt::CopyAction,
         "Copied 1 item to drop2."},
        {"onto a file row: the open folder",
         "apple.txt",
         pic,
         {},
         "pic.png",
         false,
         Qt::CopyAction,
         "Copied 1 item to drop3."},
        {"with Shift: moved", "music", doc, Qt::ShiftModifier, "music/doc.pdf", true,
         Qt::MoveAction, "Moved 1 item to music."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotificationBar::dismissCurrent();
        openCase(QStringLiteral("drop%1").arg(++n));
        drop(list()->viewport(), c.on.isEmpty() ? emptyPoint() : rowPoint(c.on), {c.source},
             c.mods);
        EXPECT_TRUE(lastMoveAccepted);
        EXPECT_EQ(lastMoveAction, c.shown);
        ASSERT_TRUE(says(c.message));
        ASSERT_TRUE(settled());
        EXPECT_TRUE(exists(c.landsIn));
        EXPECT_EQ(QFileInfo::exists(c.source), !c.moved);
        // The drop is one undoable step like the chooser's.
        list()->setFocus();
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(says("Undone: " + c.message));
        ASSERT_TRUE(settled());
        EXPECT_FALSE(exists(c.landsIn));
        EXPECT_TRUE(QFileInfo::exists(c.source));
    }
}

TEST_F(FilesDropTest, RowsDroppedWithinTheAppMoveOnTheSameDriveAndCopyWithCtrl)
{
    openCase("inapp");
    // A drag started in this app cannot run under the offscreen platform
    // (QDrag needs a real drag manager), so its drop, which Qt marks with the
    // source widget, is handed to the view's drop as coming from the app.
    runSync(view->dropFiles({folder + "/apple.txt", folder + "/melon.txt"}, folder + "/docs", {},
                            true));
    ASSERT_TRUE(says(QStringLiteral("Moved 2 items to docs.")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(exists("docs/apple.txt"));
    EXPECT_FALSE(exists("apple.txt"));
    // After the move apple.txt lies in docs alone, so its name is free in the open folder and the
    // copy needs no number. Without Ctrl this drop would be a move, as both folders are on one
    // drive.
    runSync(view->dropFiles({folder + "/docs/apple.txt"}, folder, Qt::ControlModifier, true));
    ASSERT_TRUE(says(QStringLiteral("Copied 1 item to inapp.")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(exists("docs/apple.txt"));
    EXPECT_TRUE(exists("apple.txt"));
}

TEST_F(FilesDropTest, AFolderNeverGoesIntoItselfAndACancelledDragChangesNothing)
{
    openCase("self");
    roots.dir.folder("home/self/docs/inner");
    drop(list()->viewport(), rowPoint("docs"), {folder + "/docs"}, Qt::ShiftModifier);
    EXPECT_TRUE(says(QStringLiteral("A folder cannot go into itself.")));
    ASSERT_TRUE(settled());
    // The target now lies below the dragged folder instead of being that folder, so comparing the
    // two paths for equality would not be enough to refuse it.
    runSync(view->dropFiles({folder + "/docs"}, folder + "/docs/inner", Qt::ShiftModifier, true));
    EXPECT_TRUE(says(QStringLiteral("A folder cannot go into itself.")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(exists("docs/inner"));
    EXPECT_FALSE(exists("docs/docs"));

    // While a drag hovers a folder row, that row shows it takes the drop; a
    // drag cancelled with Escape ends with a leave and changes nothing.
    NotificationBar::dismissCurrent();
    TestDir other;
    other.file("f/x.txt", "x");
    const QStringList before = rowNames(*view->model());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(other.path("f/x.txt"))});
    const QPoint at = rowPoint("music");
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list()->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list()->viewport(), &move);
    const QImage hovering = list()->viewport()->grab().toImage();
    // Row 1 is music, after docs. The two samples share a column 200 pixels right of the row's
    // middle: one lies 4 pixels below the row's top edge, the other 8 pixels beyond its bottom and
    // so outside the hovered row. Different colours mean that the row is marked.
    const QRect musicRow = list()->visualRect(view->model()->index(1));
    const QColor fill = hovering.pixelColor(musicRow.center().x() + 200, musicRow.top() + 4);
    const QColor plain = hovering.pixelColor(musicRow.center().x() + 200, musicRow.bottom() + 8);
    EXPECT_NE(fill, plain); // the hovered folder row is drawn as taking the drop
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(list()->viewport(), &leave);
    const QImage after = list()->viewport()->grab().toImage();
    // The same two points match once the drag has left, so the mark is gone from the row.
    EXPECT_EQ(after.pixelColor(musicRow.center().x() + 200, musicRow.top() + 4),
              after.pixelColor(musicRow.center().x() + 200, musicRow.bottom() + 8));
    // Work that a leave had wrongly started could still be waiting in the event queue; it is given
    // the chance to run before the files and rows are compared.
    ASSERT_TRUE(handlePosted());
    EXPECT_TRUE(settled());
    EXPECT_EQ(rowNames(*view->model()), before);
    EXPECT_FALSE(exists("music/x.txt"));
    EXPECT_TRUE(NotificationBar::lastMessage().isEmpty());
}

TEST_F(FilesDropTest, AFolderOfTheTreeTakesADrop)
{
    openCase("tree");
    view->setShowTree(true);
    auto* tree = view->findChild<FolderTree*>();
    ASSERT_TRUE(tree);
    ASSERT_TRUE(waitUntil([&] {
        for (const TreeRow& r : tree->treeRows())
            if (r.path == folder + "/music")
                return true;
        return false;
    }));
    QModelIndex target;
    const QList<TreeRow> treeRows = tree->treeRows();
    for (int i = 0; i < treeRows.size(); ++i)
        if (treeRows.at(i).path == folder + "/music")
            target = tree->model()->index(i, 0);
    ASSERT_TRUE(target.isValid());
    // The folder may lie below the visible part of the tree, where the middle of its rectangle
    // would be outside the viewport, so it is scrolled into view before the point is taken.
    tree->scrollTo(target);
    TestDir other;
    other.file("t/x.txt", "x");
    // With no key held, a file from another app is copied, on the tree just as on the rows. The
    // list is not involved, so the target folder comes from the tree row under the point.
    drop(tree->viewport(), tree->visualRect(target).center(), {other.path("t/x.txt")}, {});
    EXPECT_TRUE(says(QStringLiteral("Copied 1 item to music.")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(exists("music/x.txt"));
}

} // namespace
