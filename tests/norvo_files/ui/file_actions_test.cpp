/*
 * Drives the Files tab through its own buttons and dialogs, then checks both the message the user
 * gets and the bytes and names left on disk. A test usually makes files under the temporary roots,
 * calls openView, ticks rows, presses a button by its text, answers the dialog that opens, and
 * waits with says and then settled before reading the list or starting the next action. The waits
 * matter because actions finish from the event loop, after the click has returned. The recycle bin
 * roots, notification bar, service registry and page history are reached through static calls and
 * outlive a test, so whoever sets them has to put them back.
 */
#include <functional>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "files_ui_fixture.h"
#include "norvo/services/service_registry.h"
#include "norvo/services/share.h"
#include "norvo_files/ui/file_actions.h"
#include "norvo_files/ui/files_view.h"
#include "norvo_files/ui/folder_chooser.h"
#include "norvo_files/ui/folder_tree.h"
#include "norvo_trash/services/trash.h"
#include "norvo_ui/bars/notification_banner.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/norvo_tool_button.h"
#include "norvo_ui/controls/pop_button.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"
#include "norvo_ui/navigation/nav_history.h"
#include "norvo_ui/navigation/navigator.h"
#include "support/plain_user.h"
#include "support/read_only_folder.h"

#include <sys/stat.h>

using namespace norvo;
using namespace norvo::test;

namespace {

// The Files tab as a page of the app's page stack, so its questions and the
// folder chooser open over it as they do in the app.
class FileActionsTest : public ::testing::Test
{
protected:
    // Points the recycle bin at three folders inside the temporary roots, so a deletion lands
    // there and not in the real user's Trash. The list is captured by value, so the provider does
    // not depend on this constructor's locals.
    FileActionsTest()
    {
        const QStringList bins{roots.home(), roots.dir.path("sys"), roots.dir.path("media/usb")};
        RecycleBin::setRoots([bins]() -> QCoro::Task<QStringList> { co_return bins; });
        // The bar belongs to the process, so a banner left by an earlier test is taken down before
        // this one begins.
        NotificationBar::dismissCurrent();
    }
    // Runs before the members are destroyed, so the page stack and the temporary folders still
    // exist while the process-wide state is put back.
    ~FileActionsTest() override
    {
        NotificationBar::dismissCurrent();
        RecycleBin::setRoots({});
    }

    // Shows the tab at its home folder first and moves on to another folder after that first load
    // is over, so two loads do not overlap. An empty argument means stay at home.
    FilesView& openView(const QString& folder = {})
    {
        navigator.resize(1000, 700);
        navigator.show();
        // The builder sets view, and the wait below reads it at once, so this relies on pushPage
        // calling the builder before it returns.
        navigator.pushPage([this] {
            view = new FilesView(false);
            return view;
        });
        // EXPECT is used because GoogleTest's ASSERT macros return without a value and cannot
        // stand in a function that returns a reference.
        EXPECT_TRUE(
            waitUntil([&] { return view->folder() == roots.home() && !view->isLoading(); }));
        if (!folder.isEmpty() && folder != roots.home()) {
            runSync(view->open(folder));
        }
        return *view;
    }
    // Names are joined to the folder now shown, so call this after the view has arrived there. The
    // list is the whole set to be ticked, not an addition to it.
    void tick(const QStringList& names)
    {
        QSet<QString> paths;
        for (const QString& name : names)
            paths.insert(TrashPaths::join(view->folder(), name));
        view->model()->setTicked(paths);
    }
    // Clicks the first tool button in the view with exactly this text. Buttons inside dialogs over
    // the view are not searched.
    void press(const QString& label)
    {
        for (auto* b : view->findChildren<NorvoToolButton*>())
            if (b->text() == label) {
                // Qt ignores click() on a disabled button, which would show up later as a puzzling
                // timeout. A failure here leaves this helper but not the calling test, which runs
                // on.
                ASSERT_TRUE(b->isEnabled()) << label.toStdString();
                b->click();
                return;
            }
        FAIL() << "no button " << label.toStdString();
    }
    // Matches the whole text against the latest message alone. An equal message from an earlier
    // step satisfies it at once, and one that is quickly followed by another can be missed.
    bool says(const QString& message)
    {
        return waitUntil([&] { return NotificationBar::lastMessage() == message; });
    }
    // A message does not prove that the action has ended or that the list is fresh, so this waits
    // for both. Call it before reading rows, or before the next tick and press.
    bool settled()
    {
        return waitUntil([&] { return !view->actions().busy() && !view->isLoading(); });
    }
    NorvoTextDialog* question() { return waitForQuestion(navigator); }
    void answer(const QString& text) { answerQuestion(navigator, text); }
    // Returns the chooser inside the top route, or null when none appears in time, so callers
    // check the result before using it.
    FolderChooser* chooser()
    {
        // The dialog on top of the stack; a closed one may linger until deleted.
        FolderChooser* dialog = nullptr;
        // Opening is asynchronous, so each poll looks at the top route afresh and overwrites
        // dialog; the value from the last poll is what gets returned.
        waitUntil([&] {
            Route* top = navigator.top();
            dialog = top && top->widget() ? top->widget()->findChild<FolderChooser*>() : nullptr;
            return dialog != nullptr;
        });
        return dialog;
    }
    // Sets the folder directly and confirms, without going through the tree. The tree's own taps
    // are tested with a chooser that starts without a folder.
    void chooseFolder(const QString& path)
    {
        FolderChooser* dialog = chooser();
        ASSERT_TRUE(dialog);
        dialog->setChosen(path);
        dialog->okButton()->click();
    }
    // The chooser is a dialog route, so a page on top again means it has left the stack, even if
    // its widget is still waiting to be deleted.
    bool chooserGone()
    {
        return waitUntil([&] { return navigator.top() && navigator.top()->isPage(); });
    }
    // Hidden brings in dot names such as the recycle bin folder, and System brings in links whose
    // target is missing, which Qt otherwise leaves out. Sorting by name lets the result be
    // compared with a fixed list.
    QStringList namesIn(const QString& folder)
    {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
    }

    // Declared first so that it is destroyed last: the page stack is gone before the folders its
    // pages look at are removed.
    FilesRoots roots;
    Navigator navigator;
    // Not owned here: the widget is handed to the page stack by the builder in openView, and this
    // stays null until that has run.
    FilesView* view = nullptr;
};

TEST_F(FileActionsTest, DeletingThreeFilesMovesThemToTheTrashAndUndoPutsThemBack)
{
    // Each file starts with its own name, so contents swapped between files would be noticed. The
    // explicit length 7 carries the text past its zero byte and stops before the final s.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "keep.txt"})
        roots.dir.file(QStringLiteral("home/") + name,
                       QByteArray(name) + QByteArray("\0\xff bytes", 7));
    openView();
    tick({"a.txt", "b.txt", "c.txt"});
    press("Delete");
    ASSERT_TRUE(says("Moved 3 items to the Trash."));
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowNames(*view->model()), QStringList({"keep.txt"}));
    // The three files have left home for the hidden bin folder beside them, which is why that name
    // is expected in the listing.
    EXPECT_EQ(namesIn(roots.home()), QStringList({".NorvoRecycleBin", "keep.txt"}));

    PopButton* undo = NotificationBar::current()->actionButton();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text(), "Undo");
    undo->click();
    ASSERT_TRUE(says("Undone: Moved 3 items to the Trash."));
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowNames(*view->model()), QStringList({"a.txt", "b.txt", "c.txt", "keep.txt"}));
    // The name gives 5 bytes and the tail 7, so 12 bytes are compared, including the zero byte and
    // the byte that is not valid UTF-8.
    EXPECT_EQ(roots.dir.read("home/b.txt"), QByteArray("b.txt\0\xff bytes", 12));
    EXPECT_FALSE(view->actions().canUndo());
}

// Takes away write permission between the deletion and the undo, so that putting the file back
// fails while the Trash itself stays usable.
TEST_F(FileActionsTest, AnUndoThatCannotPutAnItemBackSaysWhichAndWhy)
{
    PlainUser user(roots.dir.path());
    // Root is not held back by permission bits, so the test means something only if they apply to
    // the user it runs as.
    ASSERT_TRUE(user.permissionsApply());
    roots.dir.file("home/locked/a.txt", "a");
    openView(roots.dir.path("home/locked"));
    tick({"a.txt"});
    press("Delete");
    ASSERT_TRUE(says("Moved 1 item to the Trash."));
    ASSERT_TRUE(settled());
    const QByteArray locked = QFile::encodeName(roots.dir.path("home/locked"));
    // Mode 0555 still lets the folder be listed and entered but refuses new names in it. It is set
    // after the deletion, because taking a file out of a folder needs write permission too.
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
    ASSERT_TRUE(NotificationBar::current());
    NotificationBar::current()->actionButton()->click();
    // The result is kept and checked later, so the folder's mode is restored whether or not the
    // message came; cleaning up needs a writable folder.
    const bool said = says("Could not undo: \"a.txt\" stays in the Trash: Permission denied: " +
                           roots.dir.path("home/locked/a.txt"));
    ::chmod(locked.constData(), 0755);
    EXPECT_TRUE(said) << NotificationBar::lastMessage().toStdString();
    ASSERT_TRUE(settled());
    EXPECT_EQ(runSync(RecycleBin::instance().all()).size(), 1) << "the item and its entry stay in the Trash";
}

const QString kDotsRefused = QStringLiteral("A name cannot be \".\" or \"..\".");

// Covers two kinds of refusal: a malformed name is stopped inside the dialog, while a name already
// in use passes the dialog and is refused by a message afterwards.
TEST_F(FileActionsTest, RenameSelectsTheStemRefusesBadAndTakenNamesThenRenames)
{
    roots.dir.file("home/notes.txt", "n");
    roots.dir.file("home/b.txt", "b");
    openView();
    tick({"notes.txt"});
    press("Rename");
    NorvoTextDialog* dialog = question();
    ASSERT_TRUE(dialog);
    auto* field = qobject_cast<QLineEdit*>(dialog->field());
    // Only the part before the extension is selected, so typing straight away replaces "notes" and
    // leaves ".txt".
    EXPECT_EQ(field->selectedText(), "notes");
    // The last entry has spaces around its dots and still gets the dots message, so surrounding
    // spaces do not hide a forbidden name.
    const struct
    {
        const char* text;
        QString message;
    } bad[] = {{"a/b", "A name cannot hold / or \\."},
               {"a\\b", "A name cannot hold / or \\."},
               {".", kDotsRefused},
               {" .. ", kDotsRefused}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        field->setText(QString::fromLatin1(b.text));
        EXPECT_FALSE(dialog->okButton()->isEnabled());
        EXPECT_EQ(dialog->errorLabel()->text().toStdString(), b.message.toStdString());
    }
    answer("b.txt");
    ASSERT_TRUE(says("\"b.txt\" is already in this folder."));
    EXPECT_EQ(roots.dir.read("home/b.txt"), "b");

    tick({"notes.txt"});
    press("Rename");
    answer("plans.md");
    ASSERT_TRUE(says("Renamed \"notes.txt\" to \"plans.md\"."));
    ASSERT_TRUE(settled());
    EXPECT_EQ(namesIn(roots.home()), QStringList({"b.txt", "plans.md"}));
    // This is the toolbar's Undo, found by press among the view's tool buttons; the deletion test
    // uses the one on the banner.
    press("Undo");
    ASSERT_TRUE(says("Undone: Renamed \"notes.txt\" to \"plans.md\"."));
    EXPECT_EQ(roots.dir.read("home/notes.txt"), "n");
}

// An item that holds the destination would be copied into itself without end, so it is left out
// while the others go ahead.
TEST_F(FileActionsTest, CopyingAFolderIntoItsOwnSubfolderCopiesOnlyTheOtherItems)
{
    roots.dir.file("home/Docs/Deep/two.txt", "2");
    roots.dir.file("home/one.txt", "1");
    openView();
    tick({"Docs", "one.txt"});
    press("Copy to");
    FolderChooser* dialog = chooser();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleLabel()->text(), "Copy 2 items to…");
    EXPECT_EQ(dialog->okButton()->text(), "Copy here");
    chooseFolder(roots.home("Docs/Deep"));
    // Two items were ticked, but Docs contains Deep and is dropped, so the message counts 1 and
    // one.txt alone arrives.
    ASSERT_TRUE(says("Copied 1 item to Deep."));
    EXPECT_EQ(namesIn(roots.home("Docs/Deep")), QStringList({"one.txt", "two.txt"}));

    // The folder alone: nothing can be done, and the user is told so.
    ASSERT_TRUE(settled());
    tick({"Docs"});
    press("Copy to");
    chooseFolder(roots.home("Docs/Deep"));
    ASSERT_TRUE(says("A folder cannot go into itself."));
    EXPECT_EQ(namesIn(roots.home("Docs/Deep")), QStringList({"one.txt", "two.txt"}));

    // Choosing the folder they are in changes nothing.
    ASSERT_TRUE(settled());
    tick({"one.txt"});
    press("Move to");
    chooseFolder(roots.home());
    ASSERT_TRUE(says("That is the folder they are in."));
}

// Both buttons meet a destination that already holds the name with other bytes, so an overwrite
// would show up as "new bytes" in the old file.
TEST_F(FileActionsTest, CopyAndMoveNeverReplaceAndUndoTouchesOnlyWhatTheyMade)
{
    const struct
    {
        const char* button;
        const char* name;
        const char* message;
        bool sourceStays;
    } cases[] = {
        {"Copy to", "x.txt", "Copied 1 item to Dest.", true},
        {"Move to", "y.txt", "Moved 1 item to Dest.", false},
    };
    for (const auto& c : cases) {
        roots.dir.file(QStringLiteral("home/") + c.name, "new bytes");
        roots.dir.file(QStringLiteral("home/Dest/") + c.name, "old bytes");
    }
    openView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const QString name = QString::fromLatin1(c.name);
        // The plain name is taken, so number 2 is the first free one, as in "New file (2).txt" in
        // a later test.
        const QString numbered = TrashPaths::numberedName(name, 2);
        tick({name});
        press(QString::fromLatin1(c.button));
        chooseFolder(roots.home("Dest"));
        ASSERT_TRUE(says(QString::fromLatin1(c.message)));
        ASSERT_TRUE(settled());
        EXPECT_EQ(roots.dir.read("home/Dest/" + name), "old bytes");
        EXPECT_EQ(roots.dir.read("home/Dest/" + numbered), "new bytes");
        EXPECT_EQ(QFileInfo::exists(roots.home(name)), c.sourceStays);

        press("Undo");
        ASSERT_TRUE(says(QStringLiteral("Undone: ") + QString::fromLatin1(c.message)));
        ASSERT_TRUE(settled());
        // Both rows end alike: undoing a copy removes the numbered file and the source had never
        // left, while undoing a move brings the source back. The older file in Dest is untouched
        // either way.
        EXPECT_EQ(roots.dir.read("home/Dest/" + name), "old bytes");
        EXPECT_FALSE(QFileInfo::exists(roots.home("Dest/" + numbered)));
        EXPECT_EQ(roots.dir.read("home/" + name), "new bytes");
    }
}

// A rename cannot cross file systems, so this move has to copy the folder and remove the source,
// and the undo does the same in reverse.
TEST_F(FileActionsTest, MovingAcrossFileSystemsAndBackKeepsBytesAndLinks)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/norvo-move-XXXXXX"));
    // The folder is used as a place normally mounted apart from the ordinary temporary folder.
    // Where it cannot be written the test is skipped, not failed.
    if (!shm.isValid())
        GTEST_SKIP() << "/dev/shm is not writable here";
    QByteArray bytes;
    // The values run through a cycle of 251 bytes, starting 0, 138, 25. That length shares no
    // factor with power-of-two buffers, so a lost or repeated block shifts the pattern. The 64-bit
    // product is needed because 299999 * 7919 is 2375692081, beyond a 32-bit int.
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(qint64(i) * 7919 % 251));
    roots.dir.file("home/Pack/data.bin", bytes);
    // The target is relative, so it should lead to the data.bin beside the link wherever the
    // folder goes. The second link has no target at all and must survive as a link.
    ASSERT_EQ(::symlink("data.bin", QFile::encodeName(roots.home("Pack/link")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(roots.home("Pack/dangling")).constData()), 0);

    auto checkPack = [&](const QString& pack) {
        // Qt gives the target as an absolute path, so this fails if the moved link still leads to
        // the old folder.
        EXPECT_EQ(QFileInfo(pack + "/link").symLinkTarget(), pack + "/data.bin");
        EXPECT_TRUE(QFileInfo(pack + "/link").isSymLink());
        // readlink adds no terminating zero, so the buffer starts zeroed and its last byte is held
        // back. The 7 expected below is the length of "nowhere", read raw so that a rewritten
        // target would be seen.
        char target[64] = {};
        EXPECT_EQ(::readlink(QFile::encodeName(pack + "/dangling").constData(), target,
                             sizeof target - 1),
                  7);
        EXPECT_STREQ(target, "nowhere");
        QFile data(pack + "/data.bin");
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        EXPECT_EQ(data.readAll(), bytes);
    };

    openView();
    tick({"Pack"});
    press("Move to");
    chooseFolder(shm.path());
    const QString away = shm.path() + "/Pack";
    ASSERT_TRUE(says("Moved 1 item to " + TrashPaths::nameOf(shm.path()) + "."));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(QFileInfo::exists(roots.home("Pack")));
    checkPack(away);

    press("Undo");
    ASSERT_TRUE(says("Undone: Moved 1 item to " + TrashPaths::nameOf(shm.path()) + "."));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(QFileInfo::exists(away));
    checkPack(roots.home("Pack"));
}

// Making something under a taken name picks a numbered one, unlike renaming, which refuses it.
TEST_F(FileActionsTest, NewFileAndFolderTakeFreeNamesAndShareLeavesFoldersOut)
{
    roots.dir.file("home/New file.txt", "there");
    openView();
    press("New file");
    EXPECT_EQ(qobject_cast<QLineEdit*>(question()->field())->selectedText(), "New file");
    answer("New file.txt");
    ASSERT_TRUE(says("Made file \"New file (2).txt\"."));
    EXPECT_EQ(roots.dir.read("home/New file.txt"), "there");
    ASSERT_TRUE(settled());
    press("New folder");
    // "." and ".." name this folder and its parent: the question stays, even on Enter.
    for (const char* dots : {".", ".."}) {
        SCOPED_TRACE(dots);
        // The question is fetched anew each round; finding it after Enter on "." shows that the
        // refused name did not close it, and the final answer goes to that same open question.
        NorvoTextDialog* dialog = question();
        ASSERT_TRUE(dialog);
        auto* field = qobject_cast<QLineEdit*>(dialog->field());
        field->setText(QString::fromLatin1(dots));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(dialog->okButton()->isEnabled());
        EXPECT_EQ(dialog->errorLabel()->text().toStdString(), kDotsRefused.toStdString());
    }
    answer("Stuff");
    ASSERT_TRUE(says("Made folder \"Stuff\"."));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(QFileInfo(roots.home("Stuff")).isDir());
    EXPECT_EQ(namesIn(roots.home()), QStringList({"New file (2).txt", "New file.txt", "Stuff"}));

    tick({"Stuff"});
    press("Share");
    ASSERT_TRUE(says("Tick one or more files to share: folders cannot be shared."));
}

// Steps are labelled 0 to 50, which makes 51. Step 0 is dropped to keep 50, the undo then takes
// the newest, labelled 50, and 49 remain.
TEST_F(FileActionsTest, OnlyTheNewestFiftyStepsCanBeUndone)
{
    openView();
    for (int i = 0; i < 51; ++i)
        view->actions().did(
            FileActions::Step{QString::number(i), []() -> QCoro::Task<void> { co_return; }});
    EXPECT_EQ(view->actions().stepCount(), 50);
    runSync(view->actions().undoLast());
    EXPECT_EQ(NotificationBar::lastMessage(), "Undone: 50");
    EXPECT_EQ(view->actions().stepCount(), 49);
}

} // namespace

namespace {

// Gathers the labels of the top route alone, so text on the page beneath a dialog cannot satisfy a
// check. Without a top route the list is empty.
QStringList labelsOn(const Navigator& navigator)
{
    QStringList out;
    if (Route* top = navigator.top(); top && top->widget())
        for (QLabel* label : top->widget()->findChildren<QLabel*>())
            out.append(label->text());
    return out;
}

TEST_F(FileActionsTest, InformationTellsKindSizeAndPlaceAndCanRename)
{
    // 1536 bytes are 1.5 times 1024, hence "1.5 KB" below. The content is plain letters, so "PDF
    // file" has to come from the name.
    roots.dir.file("home/Docs/report.pdf", QByteArray(1536, 'x'));
    openView(roots.home("Docs"));
    tick({"report.pdf"});
    press("Info");
    ASSERT_TRUE(waitUntil([&] { return labelsOn(navigator).contains("Information"); }));
    const QStringList labels = labelsOn(navigator);
    for (const char* text :
         {"Name", "report.pdf", "Kind", "PDF file", "Size", "1.5 KB", "Modified", "Where"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(labels.contains(roots.home("Docs")));
    QPushButton* rename = nullptr;
    for (auto* b : navigator.top()->widget()->findChildren<QPushButton*>())
        if (b->text() == "Rename")
            rename = b;
    ASSERT_TRUE(rename);
    EXPECT_FALSE(rename->icon().isNull()) << "the Rename button wears the rename icon";
}

TEST_F(FileActionsTest, AFolderThatCannotBeReadIsNotToldAsEmptyNorOfferedForNewItems)
{
    PlainUser user(roots.dir.path());
    ASSERT_TRUE(user.permissionsApply());
    roots.dir.file("home/Locked/secret.txt", "s");
    UnreadableFolder locked(roots.home("Locked"));
    ASSERT_TRUE(locked.done());
    // Reports the state without clicking, since press would fail on a disabled button. ADD_FAILURE
    // is used because FAIL returns no value and this lambda must return a bool.
    const auto enabled = [&](const QString& label) {
        for (auto* b : view->findChildren<NorvoToolButton*>())
            if (b->text() == label)
                return b->isEnabled();
        ADD_FAILURE() << "no button " << label.toStdString();
        return false;
    };

    openView();
    tick({"Locked"});
    press("Info");
    ASSERT_TRUE(waitUntil([&] { return labelsOn(navigator).contains("Information"); }));
    const QStringList labels = labelsOn(navigator);
    EXPECT_TRUE(labels.contains("Cannot be read: Permission denied")) << labels.join("|").toStdString();
    EXPECT_FALSE(labels.contains("0 items"));
    EXPECT_FALSE(labels.contains("Size"));

    // Checked in readable home first, so the two false results further down are due to the locked
    // folder and not to buttons that are always off.
    EXPECT_TRUE(enabled("New folder"));
    EXPECT_TRUE(enabled("New file"));
    runSync(view->open(roots.home("Locked")));
    ASSERT_EQ(view->folder(), roots.home("Locked"));
    EXPECT_FALSE(enabled("New folder"));
    EXPECT_FALSE(enabled("New file"));
}

TEST_F(FileActionsTest, DeletingAFoundRowRunsTheSearchAgain)
{
    roots.dir.file("home/Docs/plan.txt", "p");
    roots.dir.file("home/plan b.txt", "b");
    openView();
    view->setQuery("plan");
    // One match lies in home and one in Docs, so two rows show that the search goes into
    // subfolders.
    ASSERT_TRUE(waitUntil([&] { return view->showsFound() && view->model()->rowCount() == 2; }));
    view->model()->setTicked({roots.home("Docs/plan.txt")});
    press("Delete");
    ASSERT_TRUE(says("Moved 1 item to the Trash."));
    // settled does not look at isSearching, so this waits for the repeated search itself and for
    // the row list it should give.
    ASSERT_TRUE(waitUntil([&] {
        return !view->isSearching() && rowNames(*view->model()) == QStringList({"plan b.txt"});
    }));
    EXPECT_TRUE(view->showsFound());
}

} // namespace

namespace {

// No share sheet exists here: a stand-in records what it was handed.
class RecordingShare : public Share
{
public:
    // Keeps a reference, so the caller's list must outlive the registered service.
    explicit RecordingShare(QStringList& got) : m_got(got) {}
    QCoro::Task<ShareResult> shareFiles(ShareRequest request) override
    {
        m_got = request.paths;
        co_return ShareResult{ShareOutcome::shared, {}};
    }

private:
    QStringList& m_got;
};

TEST_F(FileActionsTest, ShareHandsOverTheTickedFilesOnlyAndAFailedOpenIsSaid)
{
    roots.dir.file("home/a.txt", "a");
    roots.dir.file("home/Folder/b.txt", "b");
    QStringList shared;
    ServiceRegistry::instance().put<Share>(std::make_unique<RecordingShare>(shared));
    openView();
    tick({"Folder", "a.txt"});
    press("Share");
    EXPECT_TRUE(waitUntil([&] { return shared == QStringList({roots.home("a.txt")}); }));
    // The registered service refers to the local list above, so it is removed before that list
    // goes out of scope.
    ServiceRegistry::instance().clear();

    // No launcher here, so the file cannot be opened, and the user hears it.
    view->model()->setTicked({});
    // The folder is listed first, so a.txt is row 1. The ticks were cleared so that the tap is
    // meant to open the row.
    view->tapRow(1, false);
    EXPECT_TRUE(says("Could not open \"a.txt\"."));
}

} // namespace

namespace {

QStringList labelsOf(const FolderTree& tree)
{
    QStringList out;
    for (const TreeRow& row : tree.treeRows())
        out.append(row.label);
    return out;
}

TEST_F(FileActionsTest, TheChooserIsADialogOverTheFilesTabWithTheKitsButtons)
{
    roots.dir.file("home/Docs/a.txt", "a");
    openView();
    // Tall enough for the whole dialog, so the content gets all it asks for.
    navigator.resize(1000, 1000);
    tick({"Docs"});
    press("Copy to");
    FolderChooser* dialog = chooser();
    ASSERT_TRUE(dialog);

    Route* route = navigator.top();
    EXPECT_EQ(route->kind(), Route::Kind::dialog);
    EXPECT_EQ(navigator.below(route)->widget(), view);
    EXPECT_TRUE(view->isVisible()) << "the Files tab stays in sight under the dialog";
    auto* overlay = qobject_cast<ModalOverlay*>(route->widget());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->placement(), ModalOverlay::Placement::centred);
    EXPECT_EQ(overlay->panel(), dialog);
    // The height is reached after layout has run, so it is waited for before the exact sizes below
    // are compared.
    ASSERT_TRUE(waitUntil([&] { return dialog->content()->height() == 420; }))
        << dialog->content()->height();
    EXPECT_EQ(dialog->content()->sizeHint(), QSize(420, 420));
    // The dialog's width rule wins over the content's wish for width.
    EXPECT_EQ(dialog->width(), NorvoDialogFrame::kMaxWidth);
    EXPECT_EQ(dialog->content()->width(), NorvoDialogFrame::kMaxWidth - 2 * NorvoDialogFrame::kInset);
    EXPECT_TRUE(dialog->content()->isAncestorOf(dialog->tree()));
    EXPECT_TRUE(dialog->content()->isAncestorOf(dialog->toLine()));
    EXPECT_GT(dialog->toLine()->y(), dialog->tree()->geometry().bottom());

    EXPECT_EQ(dialog->titleLabel()->text(), "Copy 1 item to…");
    EXPECT_EQ(dialog->toLine()->text(), "To: home");
    // Docs exists under home but is not listed, because no root starts out expanded.
    EXPECT_EQ(labelsOf(*dialog->tree()), QStringList({"Home", "Computer", "usb"}))
        << "a chooser of its own: only the roots at first";
    EXPECT_EQ(dialog->tree()->selected(), roots.home());

    ASSERT_TRUE(dialog->actions());
    const std::vector<QAbstractButton*>& buttons = dialog->actions()->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_TRUE(dialog->actions()->isStacked());
    const char* texts[] = {"New folder", "Cancel", "Copy here"};
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(buttons[i]->text(), texts[i]);
        EXPECT_TRUE(buttons[i]->isEnabled());
        // Stacked buttons share a column, so each must lie lower than the one before it.
        if (i > 0)
            EXPECT_GT(buttons[i]->y(), buttons[i - 1]->y()) << "in the given order";
    }
    for (QAbstractButton* button : {buttons[0], buttons[1]}) {
        ASSERT_TRUE(qobject_cast<QPushButton*>(button));
        EXPECT_EQ(button->property("norvoButton").toString(), "text");
    }
    EXPECT_FALSE(buttons[0]->icon().isNull()) << "New folder wears its icon";
    EXPECT_TRUE(qobject_cast<PopButton*>(buttons[2])) << "the confirming button is the kit's";
    EXPECT_EQ(buttons[2], dialog->okButton());
    dialog->cancelButton()->click();
    EXPECT_TRUE(chooserGone());
}

TEST_F(FileActionsTest, AChooserWithoutAFolderAsksForOneUntilARowIsTapped)
{
    openView();
    // Built directly and shown as its own window, with an empty starting folder; the view supplies
    // just the roots.
    FolderChooser dialog(view->roots(), QString(), QStringLiteral("Move here"),
                         QStringLiteral("Move 1 item to…"));
    dialog.resize(460, 700);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.toLine()->text(), "Choose a folder");
    EXPECT_FALSE(dialog.newFolderButton()->isEnabled());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());

    FolderTree* tree = dialog.tree();
    // The roots arrive after the dialog is shown, and row 1 has no position to click until they
    // are there.
    ASSERT_TRUE(waitUntil([&] { return labelsOf(*tree).size() == 3; }));
    const QRect computer = tree->visualRect(tree->model()->index(1, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, computer.center());
    EXPECT_EQ(dialog.chosen(), roots.dir.path("sys"));
    // The line shows the folder's own name, sys, while the tree calls the same root Computer.
    EXPECT_EQ(dialog.toLine()->text(), "To: sys");
    EXPECT_TRUE(dialog.newFolderButton()->isEnabled());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST_F(FileActionsTest, CancelEscapeAndAPressBesideTheChooserCopyNothing)
{
    roots.dir.file("home/a.txt", "a");
    roots.dir.file("home/Dest/keep.txt", "k");
    openView();
    const struct
    {
        const char* how;
        // The key and the press go to the chooser's parent, the overlay around it; the point (4,
        // 4) is near its corner, outside the centred dialog.
        std::function<void(FolderChooser&)> close;
    } ways[] = {
        {"Cancel", [](FolderChooser& d) { d.cancelButton()->click(); }},
        {"Escape", [](FolderChooser& d) { QTest::keyClick(d.parentWidget(), Qt::Key_Escape); }},
        {"press beside",
         [](FolderChooser& d) {
             QTest::mouseClick(d.parentWidget(), Qt::LeftButton, {}, QPoint(4, 4));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // The closing check expects no banner at all, so one left from before must not be standing
        // when the round begins.
        NotificationBar::dismissCurrent();
        tick({"a.txt"});
        press("Copy to");
        FolderChooser* dialog = chooser();
        ASSERT_TRUE(dialog);
        // A valid folder is chosen first, so that nothing but the way of closing prevents the
        // copy.
        dialog->setChosen(roots.home("Dest"));
        way.close(*dialog);
        ASSERT_TRUE(chooserGone());
        ASSERT_TRUE(settled());
        EXPECT_EQ(namesIn(roots.home("Dest")), QStringList({"keep.txt"}));
        EXPECT_FALSE(view->actions().canUndo());
        EXPECT_EQ(NotificationBar::current(), nullptr) << "nothing to tell";
    }
}

TEST_F(FileActionsTest, ANewFolderMadeInTheChooserIsChosenAndEnterCopiesThere)
{
    roots.dir.file("home/a.txt", "a");
    openView();
    tick({"a.txt"});
    press("Copy to");
    FolderChooser* dialog = chooser();
    ASSERT_TRUE(dialog);
    dialog->newFolderButton()->click();
    NorvoTextDialog* name = question();
    ASSERT_TRUE(name);
    EXPECT_EQ(qobject_cast<QLineEdit*>(name->field())->text(), "New folder");
    EXPECT_EQ(name->okButton()->text(), "Make it");
    answer("Fresh");

    // The chooser lies under the question while it is answered, and takes up the new folder some
    // time after; its pointer stays good because it was not closed.
    ASSERT_TRUE(waitUntil([&] { return dialog->chosen() == roots.home("Fresh"); }));
    EXPECT_TRUE(QFileInfo(roots.home("Fresh")).isDir());
    EXPECT_EQ(dialog->toLine()->text(), "To: Fresh");
    EXPECT_EQ(labelsOf(*dialog->tree()), QStringList({"Home", "Fresh", "Computer", "usb"}));
    EXPECT_EQ(dialog->tree()->selected(), roots.home("Fresh"));
    EXPECT_FALSE(view->actions().canUndo()) << "the chooser's folder is not an undo step";

    // The keyboard is the chooser's again, and its Enter is the pop button's.
    QWidget* keys = navigator.focusWidget();
    ASSERT_TRUE(keys);
    EXPECT_TRUE(dialog->isAncestorOf(keys)) << keys->metaObject()->className();
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(says("Copied 1 item to Fresh."));
    EXPECT_EQ(roots.dir.read("home/Fresh/a.txt"), "a");
}

// NavHistory is one for the process: attached to this test's page stack for
// as long as the test runs.
class AttachedHistory
{
public:
    // Resetting first drops whatever an earlier test left behind before this page stack is
    // attached.
    explicit AttachedHistory(Navigator& navigator)
    {
        NavHistory::instance().reset();
        NavHistory::instance().attach(&navigator);
    }
    // The object is a local of the test body, so the history lets go of the page stack before the
    // fixture destroys it.
    ~AttachedHistory() { NavHistory::instance().reset(); }
};

TEST_F(FileActionsTest, TheChooserNeitherTakesNorLeavesAPlaceInTheForwardHistory)
{
    roots.dir.file("home/a.txt", "a");
    roots.dir.folder("home/Dest");
    AttachedHistory history(navigator);
    openView();
    navigator.pushPage([] { return new QLabel(QStringLiteral("Settings")); },
                       {QStringLiteral("settings"), {}});
    // Going back from Settings leaves it as the one place ahead, and each round below must keep
    // that count at 1.
    NavHistory::instance().back(navigator.top()->widget());
    ASSERT_TRUE(waitUntil([&] { return navigator.top()->widget() == view; }));
    ASSERT_EQ(NavHistory::instance().aheadCount(), 1);

    const struct
    {
        const char* button;
        const char* said; // empty: cancelled
    } cases[] = {{"Copy to", ""},
                 {"Copy to", "Copied 1 item to Dest."},
                 {"Move to", "Moved 1 item to Dest."}};
    // The order counts: the copy puts a.txt in Dest, so the move finds the name taken and arrives
    // as "a (2).txt". The move comes last because it takes the source away.
    for (const auto& c : cases) {
        const bool choose = *c.said != 0;
        SCOPED_TRACE(std::string(c.button) + (choose ? " chosen" : " cancelled"));
        tick({"a.txt"});
        press(QString::fromLatin1(c.button));
        FolderChooser* dialog = chooser();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(NavHistory::instance().aheadCount(), 1) << "opening it forgot what lay ahead";
        if (choose)
            chooseFolder(roots.home("Dest"));
        else
            dialog->cancelButton()->click();
        ASSERT_TRUE(chooserGone());
        if (choose)
            ASSERT_TRUE(says(QString::fromUtf8(c.said)));
        ASSERT_TRUE(settled());
        // Posted events are handled before the count is read, so work left over from closing the
        // dialog has had its chance to change it.
        EXPECT_TRUE(test::handlePosted());
        EXPECT_EQ(NavHistory::instance().aheadCount(), 1) << "closing it changed what lies ahead";
        EXPECT_TRUE(NavHistory::instance().canForward(view));
    }
    EXPECT_EQ(namesIn(roots.home("Dest")), QStringList({"a (2).txt", "a.txt"}));
    NavHistory::instance().forward(view);
    EXPECT_EQ(navigator.top()->settings().name, "settings")
        << "Forward brings back the page, never a chooser";
}

} // namespace
