/*
 * Runs photo and video edits in a files view from start to finish, with scripted editors in place
 * of real ones so that each test decides what an edit returns. The fixture fills a folder with two
 * pictures, a pretend film and a text file, shows a FilesView inside a Navigator and opens that
 * folder. A test sets an answer, ticks or selects a row, starts the edit from the toolbar or the
 * row menu, waits until the edit and the listing have settled, and then compares the notification
 * and the files on disk. The naming rule is tested on its own, without a window.
 */
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include "files_ui_fixture.h"
#include "norvo_files/ui/file_media_edits.h"
#include "norvo_files/ui/files_view.h"
#include "norvo_media/services/camera_media_io.h"
#include "norvo_media/ui/media_editors.h"
#include "norvo_ui/bars/notification_banner.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/pop_button.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/navigation/navigator.h"

using namespace norvo;
using namespace norvo::test;

namespace {

/** @brief Editors that answer what the test says and remember what they were given. */
class ScriptedEditors : public MediaEditors
{
public:
    // The default answer is no result, which makes neither a file nor a message, so a test sets
    // just the kind of edit it exercises.
    std::function<std::optional<QString>(QString)> video = [](QString) { return std::nullopt; };
    std::function<std::optional<QByteArray>(QByteArray)> photo = [](QByteArray) { return std::nullopt; };
    QStringList videosGiven;
    QList<QByteArray> photosGiven;

    // The path is recorded before the answer runs, so an answer that throws still counts as a call
    // and runTool, which waits for the counts to grow, gets past its wait. The exception leaves
    // through the returned task and reaches whoever awaits it.
    QCoro::Task<std::optional<QString>> editVideo(QWidget*, QString path) override
    {
        videosGiven << path;
        co_return video(path);
    }
    QCoro::Task<std::optional<QByteArray>> editPhoto(QWidget*, QByteArray bytes) override
    {
        photosGiven << bytes;
        co_return photo(bytes);
    }
};

QByteArray jpeg(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// An unreadable file gives an empty array, so a comparison with known non-empty bytes also proves
// that the file exists.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileMediaEditsTest : public ::testing::Test
{
public:
    FileMediaEditsTest()
    {
        ModalOverlay::setAnimationsEnabled(false);
        NotificationBar::dismissCurrent();
        MediaEditors::install(&editors);
        folder = roots.home(QStringLiteral("edits"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // QImage::save makes no folders, so this one must exist before the two pictures are
        // written.
        roots.dir.folder("home/edits");
        picture.save(folder + QStringLiteral("/photo.jpg"));
        picture.save(folder + QStringLiteral("/drawing.png"));
        roots.dir.file("home/edits/clip.mp4", "not really a film, nothing here reads it");
        roots.dir.file("home/edits/notes.txt", "n");
        roots.dir.file("work/1734-1.mp4", "the edited film");
    }
    ~FileMediaEditsTest() override
    {
        NotificationBar::dismissCurrent();
        // The installed pointer refers to a member of this fixture and must be taken back before
        // that member is destroyed.
        MediaEditors::install(nullptr);
    }

    // Fatal assertions return from their function, which a constructor does not allow, so the
    // window is set up here. The view first loads the home folder by itself; waiting for that
    // keeps the first load from overlapping with the opening of the edits folder.
    void SetUp() override
    {
        navigator.resize(1200, 700);
        navigator.show();
        navigator.pushPage([this] {
            view = new FilesView(false);
            return view;
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        ASSERT_TRUE(waitUntil([&] { return view->folder() == roots.home() && !view->isLoading(); }));
        runSync(view->open(folder));
    }

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    void tick(QStringList names)
    {
        QSet<QString> paths;
        for (const QString& name : names)
            paths.insert(path(name));
        view->model()->setTicked(paths);
    }
    // Hidden buttons are found too, since findChildren does not look at visibility, so a caller
    // has to check isVisible before it takes the tool as offered.
    QAbstractButton* editTool() const
    {
        for (auto* b : view->findChildren<QAbstractButton*>())
            if (b->text().startsWith(QStringLiteral("Edit ")))
                return b;
        return nullptr;
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    bool settled()
    {
        return waitUntil([&] { return !view->mediaEdits().busy() && !view->isLoading(); });
    }
    // Returns an empty string if the wait runs out, which then fails the caller's comparison. A
    // message still standing from an earlier edit would be returned at once, so a test that runs
    // several edits dismisses the bar in between.
    QString message() const
    {
        waitUntil([] { return !NotificationBar::lastMessage().isEmpty(); });
        return NotificationBar::lastMessage();
    }
    void runTool()
    {
        QAbstractButton* tool = editTool();
        ASSERT_NE(tool, nullptr);
        ASSERT_TRUE(tool->isVisible() && tool->isEnabled());
        const qsizetype before = editors.photosGiven.size() + editors.videosGiven.size();
        QTest::mouseClick(tool, Qt::LeftButton);
        // Waiting for settled() alone could succeed before the edit has begun. The number of calls
        // to the editors is compared with the one taken before the click, because earlier edits of
        // the same test may already have raised it.
        ASSERT_TRUE(waitUntil(
            [&] { return editors.photosGiven.size() + editors.videosGiven.size() > before; }));
        ASSERT_TRUE(settled());
    }

    FilesRoots roots;
    ScriptedEditors editors;
    Navigator navigator;
    FilesView* view = nullptr;
    QString folder;
};

TEST_F(FileMediaEditsTest, TheToolbarOffersEditForExactlyOneTickedVideoOrPicture)
{
    const struct
    {
        QStringList ticked;
        bool installed;
        const char* label; // none: no such tool on the bar
    } cases[] = {
        {{"clip.mp4"}, true, "Edit video"},
        {{"photo.jpg"}, true, "Edit photo"},
        {{"drawing.png"}, true, "Edit photo"},
        {{"notes.txt"}, true, nullptr},
        {{"photo.jpg", "clip.mp4"}, true, nullptr},
        {{}, true, nullptr},
        {{"photo.jpg"}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticked.join(QLatin1Char(',')).toStdString() + (c.installed ? "" : " uninstalled"));
        MediaEditors::install(c.installed ? &editors : nullptr);
        // The ticks are cleared and set again after the editors were installed or removed, so the
        // toolbar is judged on a fresh selection and not on one left from the case before.
        tick({});
        tick(c.ticked);
        QAbstractButton* tool = editTool();
        ASSERT_NE(tool, nullptr);
        if (!c.label) {
            EXPECT_FALSE(tool->isVisible());
            continue;
        }
        EXPECT_TRUE(tool->isVisible());
        EXPECT_TRUE(tool->isEnabled());
        EXPECT_EQ(tool->text(), QString::fromLatin1(c.label));
    }
}

TEST_F(FileMediaEditsTest, APhotoEditIsSavedBesideTheSourceAsANewJpegAndShowSelectsIt)
{
    const QByteArray original = read(path(QStringLiteral("photo.jpg")));
    const QByteArray edited = jpeg(Qt::red);
    editors.photo = [&](QByteArray) { return edited; };
    tick({QStringLiteral("photo.jpg")});
    runTool();

    ASSERT_EQ(editors.photosGiven.size(), 1);
    EXPECT_EQ(editors.photosGiven.front(), original);
    // Never over the source: the first free number.
    EXPECT_EQ(message(), QStringLiteral("Saved the edit as \"photo (2).jpg\"."));
    EXPECT_EQ(read(path(QStringLiteral("photo (2).jpg"))), edited);
    EXPECT_EQ(read(path(QStringLiteral("photo.jpg"))), original);
    EXPECT_TRUE(rowNames(*view->model()).contains(QStringLiteral("photo (2).jpg")));

    // "Show" makes the new file the one ticked and current row, even after
    // another folder was opened meanwhile.
    runSync(view->open(roots.home()));
    NotificationBanner* bar = NotificationBar::current();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->actionButton(), nullptr);
    EXPECT_EQ(bar->actionButton()->text(), QStringLiteral("Show"));
    QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->folder() == folder && !view->isLoading(); }));
    ASSERT_TRUE(waitUntil([&] {
        return view->model()->ticked() == QSet<QString>{path(QStringLiteral("photo (2).jpg"))};
    }));
    auto* list = view->findChild<QListView*>(QStringLiteral("filesList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("photo (2).jpg"));

    // A picture of another kind comes back as JPEG, named so.
    NotificationBar::dismissCurrent();
    // The red picture is still the scripted answer. No drawing.jpg exists yet, so this name needs
    // no number, whereas photo.jpg was taken and led to "photo (2).jpg".
    tick({QStringLiteral("drawing.png")});
    runTool();
    EXPECT_EQ(message(), QStringLiteral("Saved the edit as \"drawing.jpg\"."));
    EXPECT_EQ(read(path(QStringLiteral("drawing.jpg"))), edited);
}

TEST_F(FileMediaEditsTest, AVideoEditFromTheRowMenuIsCopiedBesideTheSource)
{
    const QString work = roots.dir.path("work/1734-1.mp4");
    editors.video = [&](QString) { return work; };
    const QByteArray original = read(path(QStringLiteral("clip.mp4")));

    auto* list = view->findChild<QListView*>(QStringLiteral("filesList"));
    ASSERT_NE(list, nullptr);
    list->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list; }));
    for (int i = 0; i < view->model()->rowCount(); ++i)
        if (view->model()->index(i).data().toString() == QStringLiteral("clip.mp4"))
            list->setCurrentIndex(view->model()->index(i));
    // The menu belongs to the current row, which the loop above has put on clip.mp4; nothing is
    // ticked before the key is pressed.
    QTest::keyClick(list, Qt::Key_Menu);
    QAbstractButton* edit = nullptr;
    QStringList labels;
    ASSERT_TRUE(waitUntil([&] {
        Route* top = navigator.top();
        if (!top || top->isPage())
            return false;
        labels.clear();
        for (auto* b : top->widget()->findChildren<QAbstractButton*>()) {
            if (!b->text().isEmpty())
                labels << b->text();
            if (b->text() == QStringLiteral("Edit video"))
                edit = b;
        }
        return edit != nullptr;
    }));
    EXPECT_EQ(labels.mid(0, 2), (QStringList{"Open", "Edit video"}));
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editors.videosGiven.size() == 1; }));
    ASSERT_TRUE(settled());

    EXPECT_EQ(editors.videosGiven.front(), path(QStringLiteral("clip.mp4")));
    EXPECT_EQ(message(), QStringLiteral("Saved the edit as \"clip (2).mp4\"."));
    EXPECT_EQ(read(path(QStringLiteral("clip (2).mp4"))), QByteArray("the edited film"));
    EXPECT_EQ(read(path(QStringLiteral("clip.mp4"))), original);
    // The editor's work file stays where the editor left it.
    EXPECT_TRUE(QFileInfo::exists(work));
}

TEST_F(FileMediaEditsTest, NoResultTheSourceBackOrAFailureMakeNoFile)
{
    const struct
    {
        const char* name;
        std::function<std::optional<QString>(QString)> answer;
        const char* message; // none: nothing said
    } cases[] = {
        {"left", [](QString) { return std::nullopt; }, nullptr},
        {"unchanged", [](QString source) { return source; }, nullptr},
        {"failed",
         [](QString) -> std::optional<QString> {
             throw CameraMediaException(QStringLiteral("Could not make the video."));
         },
         "Could not save the edit: Could not make the video."},
        {"vanished",
         [&](QString) { return roots.dir.path("work/gone.mp4"); },
         "Could not save the edit: "},
    };
    const QStringList before = files();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotificationBar::dismissCurrent();
        editors.videosGiven.clear();
        editors.video = c.answer;
        tick({QStringLiteral("clip.mp4")});
        runTool();
        if (c.message) {
            // The vanished case names a file that was never made. Its expected text is just the
            // fixed start of the message, so the reason that follows is left open.
            EXPECT_TRUE(message().startsWith(QString::fromLatin1(c.message))) << message().toStdString();
        } else {
            // The absence of a message cannot be waited for, so the check is made once pending
            // work has run out.
            ASSERT_TRUE(waitUntilQuiet());
            EXPECT_TRUE(NotificationBar::lastMessage().isEmpty());
        }
        EXPECT_EQ(files(), before);
        EXPECT_TRUE(editTool()->isEnabled());
    }
}

// The stem comes from the source and the extension from the result: holiday.mov with the result
// 1734-3.mp4 becomes holiday.mp4. Leading digits with an underscore are dropped, so
// 1734567890123_beach.png with a .jpg result gives beach.jpg. A name whose one dot comes first has
// no extension to replace, so .hidden becomes .hidden.jpg.
TEST(FileMediaEditsNames, TheResultIsNamedAfterTheSourceWithTheResultsExtension)
{
    const struct
    {
        const char* source;
        FileMediaEdits::Kind kind;
        const char* result;
        const char* name;
    } cases[] = {
        {"/a/holiday.mp4", FileMediaEdits::Kind::video, "/tmp/camera/1734-3.mp4", "holiday.mp4"},
        {"/a/holiday.mov", FileMediaEdits::Kind::video, "/tmp/camera/1734-3.mp4", "holiday.mp4"},
        {"/a/1734567890123_beach.png", FileMediaEdits::Kind::photo, "/tmp/camera/17.jpg", "beach.jpg"},
        {"/a/.hidden", FileMediaEdits::Kind::photo, "/tmp/camera/17.jpg", ".hidden.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(FileMediaEdits::resultName(QString::fromLatin1(c.source), c.kind,
                                             QString::fromLatin1(c.result)),
                  QString::fromLatin1(c.name));
    }
}

} // namespace
