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
#include "norvo_files/ui/folder_chooser_page.h"
#include "norvo_trash/services/trash.h"
#include "norvo_ui/bars/notification_banner.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/norvo_tool_button.h"
#include "norvo_ui/controls/pop_button.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"
#include "norvo_ui/navigation/navigator.h"
#include "support/plain_user.h"

#include <sys/stat.h>

using namespace norvo;
using namespace norvo::test;

namespace {

// The Files tab as a page of the app's page stack, so its questions and the
// folder chooser open over it as they do in the app.
class FileActionsTest : public ::testing::Test
{
protected:
    FileActionsTest()
    {
        const QStringList bins{roots.home(), roots.dir.path("sys"), roots.dir.path("media/usb")};
        RecycleBin::setRoots([bins]() -> QCoro::Task<QStringList> { co_return bins; });
        NotificationBar::dismissCurrent();
    }
    ~FileActionsTest() override
    {
        NotificationBar::dismissCurrent();
        RecycleBin::setRoots({});
    }

    FilesView& openView(const QString& folder = {})
    {
        navigator.resize(1000, 700);
        navigator.show();
        navigator.pushPage([this] {
            view = new FilesView(false);
            return view;
        });
        EXPECT_TRUE(
            waitUntil([&] { return view->folder() == roots.home() && !view->isLoading(); }));
        if (!folder.isEmpty() && folder != roots.home()) {
            runSync(view->open(folder));
        }
        return *view;
    }
    void tick(const QStringList& names)
    {
        QSet<QString> paths;
        for (const QString& name : names)
            paths.insert(TrashPaths::join(view->folder(), name));
        view->model()->setTicked(paths);
    }
    void press(const QString& label)
    {
        for (auto* b : view->findChildren<NorvoToolButton*>())
            if (b->text() == label) {
                ASSERT_TRUE(b->isEnabled()) << label.toStdString();
                b->click();
                return;
            }
        FAIL() << "no button " << label.toStdString();
    }
    bool says(const QString& message)
    {
        return waitUntil([&] { return NotificationBar::lastMessage() == message; });
    }
    bool settled()
    {
        return waitUntil([&] { return !view->actions().busy() && !view->isLoading(); });
    }
    NorvoTextDialog* question()
    {
        // The question on top of the stack; a closed one may linger until deleted.
        NorvoTextDialog* dialog = nullptr;
        waitUntil([&] {
            Route* top = navigator.top();
            dialog = top && top->widget() ? top->widget()->findChild<NorvoTextDialog*>() : nullptr;
            return dialog != nullptr;
        });
        return dialog;
    }
    void answer(const QString& text)
    {
        NorvoTextDialog* dialog = question();
        ASSERT_TRUE(dialog);
        auto* field = qobject_cast<QLineEdit*>(dialog->field());
        ASSERT_TRUE(field);
        field->setText(text);
        ASSERT_TRUE(dialog->okButton()->isEnabled());
        dialog->okButton()->click();
    }
    FolderChooserPage* chooser()
    {
        FolderChooserPage* page = nullptr;
        waitUntil([&] {
            Route* top = navigator.top();
            page = top ? qobject_cast<FolderChooserPage*>(top->widget()) : nullptr;
            return page != nullptr;
        });
        return page;
    }
    void chooseFolder(const QString& path)
    {
        FolderChooserPage* page = chooser();
        ASSERT_TRUE(page);
        page->setChosen(path);
        page->okButton()->click();
    }
    QStringList namesIn(const QString& folder)
    {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
    }

    FilesRoots roots;
    Navigator navigator;
    FilesView* view = nullptr;
};

TEST_F(FileActionsTest, DeletingThreeFilesMovesThemToTheTrashAndUndoPutsThemBack)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "keep.txt"})
        roots.dir.file(QStringLiteral("home/") + name,
                       QByteArray(name) + QByteArray("\0\xff bytes", 7));
    openView();
    tick({"a.txt", "b.txt", "c.txt"});
    press("Delete");
    ASSERT_TRUE(says("Moved 3 items to the Trash."));
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowNames(*view->model()), QStringList({"keep.txt"}));
    EXPECT_EQ(namesIn(roots.home()), QStringList({".NorvoRecycleBin", "keep.txt"}));

    PopButton* undo = NotificationBar::current()->actionButton();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text(), "Undo");
    undo->click();
    ASSERT_TRUE(says("Undone: Moved 3 items to the Trash."));
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowNames(*view->model()), QStringList({"a.txt", "b.txt", "c.txt", "keep.txt"}));
    EXPECT_EQ(roots.dir.read("home/b.txt"), QByteArray("b.txt\0\xff bytes", 12));
    EXPECT_FALSE(view->actions().canUndo());
}

TEST_F(FileActionsTest, AnUndoThatCannotPutAnItemBackSaysWhichAndWhy)
{
    PlainUser user(roots.dir.path());
    ASSERT_TRUE(user.permissionsApply());
    roots.dir.file("home/locked/a.txt", "a");
    openView(roots.dir.path("home/locked"));
    tick({"a.txt"});
    press("Delete");
    ASSERT_TRUE(says("Moved 1 item to the Trash."));
    ASSERT_TRUE(settled());
    const QByteArray locked = QFile::encodeName(roots.dir.path("home/locked"));
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
    ASSERT_TRUE(NotificationBar::current());
    NotificationBar::current()->actionButton()->click();
    const bool said = says("Could not undo: \"a.txt\" stays in the Trash: Permission denied: " +
                           roots.dir.path("home/locked/a.txt"));
    ::chmod(locked.constData(), 0755);
    EXPECT_TRUE(said) << NotificationBar::lastMessage().toStdString();
    ASSERT_TRUE(settled());
    EXPECT_EQ(runSync(RecycleBin::instance().all()).size(), 1) << "the item and its entry stay in the Trash";
}

const QString kDotsRefused = QStringLiteral("A name cannot be \".\" or \"..\".");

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
    EXPECT_EQ(field->selectedText(), "notes");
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
    press("Undo");
    ASSERT_TRUE(says("Undone: Renamed \"notes.txt\" to \"plans.md\"."));
    EXPECT_EQ(roots.dir.read("home/notes.txt"), "n");
}

TEST_F(FileActionsTest, CopyingAFolderIntoItsOwnSubfolderCopiesOnlyTheOtherItems)
{
    roots.dir.file("home/Docs/Deep/two.txt", "2");
    roots.dir.file("home/one.txt", "1");
    openView();
    tick({"Docs", "one.txt"});
    press("Copy to");
    FolderChooserPage* page = chooser();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->findChild<QLabel*>("folderChooserTitle")->text(), "Copy 2 items to…");
    EXPECT_EQ(page->okButton()->text(), "Copy here");
    chooseFolder(roots.home("Docs/Deep"));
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
        EXPECT_EQ(roots.dir.read("home/Dest/" + name), "old bytes");
        EXPECT_FALSE(QFileInfo::exists(roots.home("Dest/" + numbered)));
        EXPECT_EQ(roots.dir.read("home/" + name), "new bytes");
    }
}

TEST_F(FileActionsTest, MovingAcrossFileSystemsAndBackKeepsBytesAndLinks)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/norvo-move-XXXXXX"));
    if (!shm.isValid())
        GTEST_SKIP() << "/dev/shm is not writable here";
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(qint64(i) * 7919 % 251));
    roots.dir.file("home/Pack/data.bin", bytes);
    ASSERT_EQ(::symlink("data.bin", QFile::encodeName(roots.home("Pack/link")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(roots.home("Pack/dangling")).constData()), 0);

    auto checkPack = [&](const QString& pack) {
        EXPECT_EQ(QFileInfo(pack + "/link").symLinkTarget(), pack + "/data.bin");
        EXPECT_TRUE(QFileInfo(pack + "/link").isSymLink());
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

TEST_F(FileActionsTest, DeletingAFoundRowRunsTheSearchAgain)
{
    roots.dir.file("home/Docs/plan.txt", "p");
    roots.dir.file("home/plan b.txt", "b");
    openView();
    view->setQuery("plan");
    ASSERT_TRUE(waitUntil([&] { return view->showsFound() && view->model()->rowCount() == 2; }));
    view->model()->setTicked({roots.home("Docs/plan.txt")});
    press("Delete");
    ASSERT_TRUE(says("Moved 1 item to the Trash."));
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
    ServiceRegistry::instance().clear();

    // No launcher here, so the file cannot be opened, and the user hears it.
    view->model()->setTicked({});
    view->tapRow(1, false);
    EXPECT_TRUE(says("Could not open \"a.txt\"."));
}

} // namespace
