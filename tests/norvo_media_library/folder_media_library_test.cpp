/*
 * Runs the folder library against a small tree of real files and checks what it lists, moves,
 * deletes and serves. Before a test starts, the fixture writes four media files and one text file
 * and sets the media files' modification times a minute apart, which fixes the listing order. The
 * tests build a library over that directory, take items from its listing and hand them back to the
 * other calls. Indexes 0 to 3 therefore stand for the screenshot, the photo, the clip and the
 * sound.
 */
#include <chrono>

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "norvo_media_library/folder_media_library.h"
#include "norvo_media_library/media_fixtures.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

const QDateTime kMorning(QDate(2026, 3, 5), QTime(9, 0));

class FolderMediaLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The photo is written first but dated second (09:01, after the screenshot's 09:00), so a
        // listing in order of creation would not pass for one in order of time.
        photo = test::makePicture(dir.path(QStringLiteral("IMG_1.jpg")), 64, 48);
        test::setTaken(photo, kMorning.addSecs(60));
        dir.folder(QStringLiteral("Pictures/Screenshots"));
        shot = test::makePicture(dir.path(QStringLiteral("Pictures/Screenshots/shot.png")), 30, 60);
        test::setTaken(shot, kMorning);
        dir.folder(QStringLiteral("Movies"));
        clip = test::makeClip(dir.path(QStringLiteral("Movies/clip.mp4")), 64, 48);
        test::setTaken(clip, kMorning.addSecs(120));
        // The bytes are plain text, yet the listing must report an audio item, so the kind cannot
        // depend on decoding the content.
        song = dir.file(QStringLiteral("Movies/voice.m4a"), "not decoded by the library");
        test::setTaken(song, kMorning.addSecs(180));
        dir.file(QStringLiteral("notes.txt"), "not media");
    }

    test::TestDir dir;
    QString photo, shot, clip, song;
};

TEST_F(FolderMediaLibraryTest, ListsTheMediaFilesOldestFirstWithTheirAlbums)
{
    FolderMediaLibrary library(dir.path());
    const QList<LibraryItem> items = test::runSync(library.everything());
    ASSERT_EQ(items.size(), 4);
    struct Expected
    {
        QString path;
        CameraKind kind;
        // The folder relative to the library's root, and empty for a file that lies in the root
        // itself, as the photo does.
        QString place;
        QDateTime taken;
    } expected[] = {
        {shot, CameraKind::image, QStringLiteral("Pictures/Screenshots"), kMorning},
        {photo, CameraKind::image, QString(), kMorning.addSecs(60)},
        {clip, CameraKind::video, QStringLiteral("Movies"), kMorning.addSecs(120)},
        {song, CameraKind::audio, QStringLiteral("Movies"), kMorning.addSecs(180)},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].path.toStdString());
        const LibraryItem& item = items[i];
        EXPECT_EQ(item.id, QStringLiteral("file:") + expected[i].path);
        EXPECT_EQ(item.name(), QFileInfo(expected[i].path).fileName());
        EXPECT_EQ(item.kind, expected[i].kind);
        EXPECT_EQ(item.place, expected[i].place);
        EXPECT_EQ(item.folder, QFileInfo(expected[i].path).absolutePath());
        EXPECT_EQ(item.taken, expected[i].taken);
        EXPECT_EQ(item.size, QFileInfo(expected[i].path).size());
        EXPECT_GT(item.size, 0);
    }
}

TEST_F(FolderMediaLibraryTest, MovingChangesTheAlbumNotTheId)
{
    FolderMediaLibrary library(dir.path());
    QSignalSpy changed(&library, &MediaLibrary::changed);
    const QList<LibraryItem> before = test::runSync(library.everything());
    // An album need not be a folder on disk. After the move both folder and place hold this
    // string, while the id, which contains the file's path, stays the same.
    const QString keep = QStringLiteral("album:keep");
    // The clip is moved; the photo too; a second move to the same album counts nothing.
    EXPECT_EQ(test::runSync(library.moveTo({before[1], before[2]}, keep)), 2);
    // The item passed here is the old copy, which still names the root as its folder. The result
    // is 0 only if the library goes by its own record of the move.
    EXPECT_EQ(test::runSync(library.moveTo({before[1]}, keep)), 0);
    // One signal covers the move of two items, and the move that changed nothing sends none.
    EXPECT_EQ(changed.count(), 1);
    QList<LibraryItem> after = test::runSync(library.everything());
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[1].id, before[1].id);
    EXPECT_EQ(after[1].folder, keep);
    EXPECT_EQ(after[1].place, keep);
    EXPECT_EQ(after[2].folder, keep);
    EXPECT_EQ(after[0].folder, before[0].folder);
    // Home again: back in the folder that holds the file.
    EXPECT_EQ(test::runSync(library.moveTo({after[1]}, before[1].folder)), 1);
    after = test::runSync(library.everything());
    EXPECT_EQ(after[1].folder, before[1].folder);
    EXPECT_EQ(after[1].place, QString());
    // A file that is gone is not moved.
    QFile::remove(shot);
    EXPECT_EQ(test::runSync(library.moveTo({before[0]}, keep)), 0);
}

TEST_F(FolderMediaLibraryTest, DeletingRemovesFilesExceptThoseTheUserRefuses)
{
    FolderMediaLibrary library(dir.path());
    const QList<LibraryItem> items = test::runSync(library.everything());
    // Refusal goes by id. The refused clip stays on disk and is left out of the returned set,
    // while the other two items of the same call are still deleted.
    library.refuseDeletionOf({items[2].id});
    EXPECT_FALSE(test::runSync(library.canDeleteWithoutAsking()));
    const QSet<QString> deleted = test::runSync(library.deleteItems({items[0], items[2], items[3]}));
    EXPECT_EQ(deleted, (QSet<QString>{items[0].id, items[3].id}));
    EXPECT_FALSE(QFileInfo::exists(shot));
    EXPECT_TRUE(QFileInfo::exists(clip));
    EXPECT_FALSE(QFileInfo::exists(song));
    // A file already gone cannot be deleted again.
    EXPECT_TRUE(test::runSync(library.deleteItems({items[0]})).isEmpty());
    EXPECT_EQ(test::runSync(library.everything()).size(), 2);
}

TEST_F(FolderMediaLibraryTest, ListingAFolderThatIsGoneFails)
{
    FolderMediaLibrary library(dir.path(QStringLiteral("gone")));
    // A missing root throws instead of giving an empty list, so a caller can tell it from a folder
    // without media.
    EXPECT_THROW(test::runSync(library.everything()), std::runtime_error);
}

TEST_F(FolderMediaLibraryTest, ServesThumbnailsAndFilesOfItsItems)
{
    FolderMediaLibrary library(dir.path());
    const QList<LibraryItem> items = test::runSync(library.everything());
    const auto picture = test::runSync(library.thumbnail(items[0], 40));
    ASSERT_TRUE(picture.has_value());
    QBuffer buffer;
    buffer.setData(*picture);
    // The asked size limits the longer side: 30x60 at 40 is scaled by 40/60, which gives 20x40.
    EXPECT_EQ(QImageReader(&buffer).read().size(), QSize(20, 40));
    EXPECT_TRUE(test::runSync(library.thumbnail(items[2], 32), 30s).has_value());
    // Sound has no thumbnail, but its file is still served.
    EXPECT_FALSE(test::runSync(library.thumbnail(items[3], 32)).has_value());
    EXPECT_EQ(test::runSync(library.file(items[3])), std::optional<QString>(song));
}

} // namespace
} // namespace norvo
