/*
 * Checks how saveToGallery stores a photo or video through the library currently set as the
 * MediaLibrary instance, first the folder library and then the desktop one. A test sets the
 * instance, runs the save to its end and compares the returned message, the names in the Camera
 * folder and the bytes on disk. The failure tests make that folder read-only and expect one retry,
 * a single log line and an exception with a message for the user. The instance has to be set
 * before saving and cleared once the library is gone.
 */
#include <chrono>

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "norvo_media/services/camera_media_io.h"
#include "norvo_media/services/media_files.h"
#include "norvo_media_library/desktop_media_library.h"
#include "norvo_media_library/folder_media_library.h"
#include "platform/failing_writes.h"
#include "platform/preferences.h"
#include "support/desktop_folders.h"
#include "support/plain_user.h"
#include "support/read_only_folder.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

const QString kSaved = QStringLiteral("Saved to your Camera folder.");
const QString kNotSaved = QStringLiteral("Could not save it to the phone.");

// Every name in the folder, hidden ones too: a half-made copy must not stay.
QStringList everythingIn(const QString& folder)
{
    // Sorting by name fixes the order that the expected lists rely on: "IMG_1 (2).jpg" comes
    // before "IMG_1.jpg" because a space sorts before a dot.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The folder library, counting the saves it is asked for.
class CountingFolderLibrary : public FolderMediaLibrary
{
public:
    using FolderMediaLibrary::FolderMediaLibrary;
    int saves = 0;

    QCoro::Task<void> save(QString path, QString title, bool isVideo) override
    {
        // Counted before the work starts, so a save that fails is counted too and a retry shows up
        // as a second one.
        ++saves;
        // The qualified call runs the base version instead of coming back here. The task can only
        // be moved, so it is handed to co_await with std::move.
        QCoro::Task<void> saving = FolderMediaLibrary::save(path, title, isVideo);
        co_await std::move(saving);
    }
};

class LibrarySaveTest : public ::testing::Test
{
protected:
    // The instance points at a library local to the test body, which has ended by now. Clearing it
    // keeps a later test from reaching that object.
    void TearDown() override { MediaLibrary::setInstance(nullptr); }

    // Declared first because the members below are initialised from it, in order of declaration.
    test::TestDir dir;
    Preferences preferences{dir.path(QStringLiteral("preferences.json"))};
    QString libraryRoot = dir.folder(QStringLiteral("library"));
    // Only the path is put together here. The folder itself does not exist until a save or a test
    // makes it.
    QString camera = libraryRoot + QStringLiteral("/Camera");
};

TEST_F(LibrarySaveTest, TheFolderLibrarySavesIntoCameraUnderTheCleanNameNeverOverAFile)
{
    CountingFolderLibrary library(libraryRoot);
    MediaLibrary::setInstance(&library);
    QSignalSpy changed(&library, &MediaLibrary::changed);
    const QByteArray first(300000, 'a');
    const QByteArray second("a second, different photo");
    // The leading digits and underscore are dropped on saving, so this file and the next both want
    // the name "IMG_1.jpg". The second one must become "IMG_1 (2).jpg" and leave the first
    // untouched.
    const QString photo = dir.file(QStringLiteral("work/camera/1709625600000_IMG_1.jpg"), first);
    const QString again = dir.file(QStringLiteral("work/camera/1709625600999_IMG_1.jpg"), second);
    // Here a hyphen follows the digits, not an underscore, and the name is kept whole.
    const QString clip = dir.file(QStringLiteral("work/camera/1709625600000-4.mp4"), "a clip");

    EXPECT_EQ(test::runSync(saveToGallery(photo, false)), kSaved);
    EXPECT_EQ(test::runSync(saveToGallery(again, false)), kSaved);
    EXPECT_EQ(test::runSync(saveToGallery(clip, true)), kSaved);

    // Three saves for three calls means that nothing was retried, and each save sent one change
    // signal.
    EXPECT_EQ(library.saves, 3);
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(everythingIn(camera),
              QStringList({QStringLiteral("1709625600000-4.mp4"), QStringLiteral("IMG_1 (2).jpg"),
                           QStringLiteral("IMG_1.jpg")}));
    EXPECT_EQ(dir.read(QStringLiteral("library/Camera/IMG_1.jpg")), first);
    EXPECT_EQ(dir.read(QStringLiteral("library/Camera/IMG_1 (2).jpg")), second);
    EXPECT_EQ(dir.read(QStringLiteral("library/Camera/1709625600000-4.mp4")), QByteArray("a clip"));
    // The sources are where they were, as they were.
    EXPECT_EQ(dir.read(QStringLiteral("work/camera/1709625600000_IMG_1.jpg")), first);
    EXPECT_EQ(dir.read(QStringLiteral("work/camera/1709625600999_IMG_1.jpg")), second);

    // The saved items are the library's own, in its "Camera" album.
    QStringList saved;
    for (const LibraryItem& item : test::runSync(library.everything())) {
        if (item.folder == camera)
            saved.append(item.name());
    }
    // The library lists by time and the folder helper by name, so the names are sorted before they
    // are compared.
    saved.sort();
    EXPECT_EQ(saved, everythingIn(camera));
}

TEST_F(LibrarySaveTest, FreeNamesKeepHiddenNamesWhole)
{
    // The number goes before the last extension only, hence "archive.tar (2).gz". A leading dot
    // does not start an extension, so ".hidden" gets its number at the end.
    struct Case
    {
        QString name;
        QString second;
    } cases[] = {
        {QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_1 (2).jpg")},
        {QStringLiteral(".hidden.jpg"), QStringLiteral(".hidden (2).jpg")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden (2)")},
        {QStringLiteral("archive.tar.gz"), QStringLiteral("archive.tar (2).gz")},
    };
    const QString source = dir.file(QStringLiteral("work/source"), "bytes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The Camera folder does not exist before the first case, so this call has to create it as
        // well as copy into it.
        EXPECT_EQ(copyUnderFreeName(source, camera, c.name), camera + QLatin1Char('/') + c.name);
        EXPECT_EQ(copyUnderFreeName(source, camera, c.name), camera + QLatin1Char('/') + c.second);
        EXPECT_EQ(copyUnderFreeName(source, camera, c.name),
                  camera + QLatin1Char('/') + numberedName(c.name, 3));
    }
}

TEST_F(LibrarySaveTest, AClosedCameraFolderFailsAfterOneRetry)
{
    // Made beforehand so that there is a folder to close, and the save fails on its permissions
    // rather than on its absence.
    QDir().mkpath(camera);
    const QString photo = dir.file(QStringLiteral("work/camera/1709625600000_IMG_1.jpg"), "photo");
    CountingFolderLibrary library(libraryRoot);
    MediaLibrary::setInstance(&library);
    // Declared outside the block below so that the lines can still be read after the folder is
    // open again.
    const test::DebugLogLines log;
    {
        // Both guards end with this block, the read-only folder first, before the checks below
        // look into the folder.
        const test::PlainUser user(dir.path());
        const test::ReadOnlyFolder closed(camera);
        // Permissions do not hold back a superuser. Unless they apply and the folder is really
        // closed, the save could succeed, so the test stops here.
        ASSERT_TRUE(user.permissionsApply() && closed.done());
        try {
            test::runSync(saveToGallery(photo, false));
            FAIL() << "saved into a closed folder";
        } catch (const CameraMediaException& e) {
            EXPECT_EQ(e.message(), kNotSaved);
        }
    }
    // The first try and one retry make two saves, but only one log line is written for them.
    EXPECT_EQ(library.saves, 2);
    ASSERT_EQ(log.all().size(), 1) << log.all().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.all().first().startsWith(QStringLiteral("save to gallery: ")));
    EXPECT_TRUE(log.all().first().contains(camera)) << log.all().first().toStdString();
    // Neither attempt may leave a partial copy behind, and the source must keep its content.
    EXPECT_TRUE(everythingIn(camera).isEmpty());
    EXPECT_EQ(dir.read(QStringLiteral("work/camera/1709625600000_IMG_1.jpg")), QByteArray("photo"));
}

TEST_F(LibrarySaveTest, TheDesktopLibrarySavesPhotosAndVideosIntoTheUsersFolders)
{
    struct Case
    {
        const char* name;
        // The text of the user's folder settings. When it is empty no settings file is written,
        // and the library must fall back to Pictures and Videos.
        QByteArray userDirs;
        QString pictures;
        QString videos;
    } cases[] = {
        {"user folders named",
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Eigene Filme\"\n",
         QStringLiteral("Bilder"), QStringLiteral("Eigene Filme")},
        {"no user folders", {}, QStringLiteral("Pictures"), QStringLiteral("Videos")},
    };
    const QString photo = dir.file(QStringLiteral("work/camera/1709625600000_IMG_1.jpg"), "photo");
    const QString clip = dir.file(QStringLiteral("work/camera/1709625600000-1.mp4"), "clip");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, home1 and then home2, keeps the names saved in one case from
        // forcing numbers in the next.
        const QString home = dir.folder(QStringLiteral("home%1").arg(++n));
        if (!c.userDirs.isEmpty())
            dir.file(QStringLiteral("home%1/.config/user-dirs.dirs").arg(n), c.userDirs);
        // Put in place before the library is built, and kept until after the saves, because the
        // copies are expected under this home.
        const test::DesktopFolders desktop(home);
        DesktopMediaLibrary library(preferences);
        MediaLibrary::setInstance(&library);

        EXPECT_EQ(test::runSync(saveToGallery(photo, false)), kSaved);
        // Saving the same photo again makes a second, numbered copy; equal content is not treated
        // as already saved.
        EXPECT_EQ(test::runSync(saveToGallery(photo, false)), kSaved);
        EXPECT_EQ(test::runSync(saveToGallery(clip, true)), kSaved);
        EXPECT_EQ(everythingIn(home + QLatin1Char('/') + c.pictures + QStringLiteral("/Camera")),
                  QStringList({QStringLiteral("IMG_1 (2).jpg"), QStringLiteral("IMG_1.jpg")}));
        EXPECT_EQ(everythingIn(home + QLatin1Char('/') + c.videos + QStringLiteral("/Camera")),
                  QStringList({QStringLiteral("1709625600000-1.mp4")}));
        EXPECT_EQ(dir.read(QStringLiteral("home%1/%2/Camera/IMG_1.jpg").arg(n).arg(c.pictures)),
                  QByteArray("photo"));
        EXPECT_EQ(dir.read(QStringLiteral("work/camera/1709625600000-1.mp4")), QByteArray("clip"));
        // The library ends with this pass of the loop, so the instance must not keep pointing at
        // it.
        MediaLibrary::setInstance(nullptr);
    }
}

TEST_F(LibrarySaveTest, TheDesktopLibraryAsksNothingAndFailsAfterOneRetry)
{
    const QString home = dir.folder(QStringLiteral("home"));
    const QString photo = dir.file(QStringLiteral("home/work/1709625600000_IMG_1.jpg"), "photo");
    QDir().mkpath(home + QStringLiteral("/Pictures/Camera"));
    const test::DesktopFolders desktop(home);
    DesktopMediaLibrary library(preferences);
    // Full access is reported at once, even before the library is set as the instance.
    EXPECT_EQ(test::runSync(library.askToAdd()), AddAccess::full);
    MediaLibrary::setInstance(&library);

    const test::DebugLogLines log;
    {
        const test::PlainUser user(dir.path());
        const test::ReadOnlyFolder closed(home + QStringLiteral("/Pictures/Camera"));
        ASSERT_TRUE(user.permissionsApply() && closed.done());
        try {
            test::runSync(saveToGallery(photo, false));
            ADD_FAILURE() << "saved into a closed folder";
        } catch (const CameraMediaException& e) {
            // The computer's own folders are not a phone's.
            EXPECT_EQ(e.message(), QStringLiteral("Could not save it to this computer."));
        }
    }
    // Only lines with this prefix are counted, so other log output does not disturb the check.
    EXPECT_EQ(log.with({QStringLiteral("save to gallery: ")}).size(), 1);
    EXPECT_TRUE(log.with({QStringLiteral("permission")}).isEmpty());
    EXPECT_TRUE(everythingIn(home + QStringLiteral("/Pictures/Camera")).isEmpty());
}

} // namespace
} // namespace norvo
