#include <memory>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/services/photo_filer_trash.h"
#include "norvo_media_library/desktop_media_library.h"
#include "norvo_palen_files/recycle_bin_library_trash.h"
#include "norvo_trash/services/trash.h"
#include "platform/platform_folders.h"
#include "platform/preferences.h"
#include "support/desktop_folders.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

// The Photo Filer over the user's own Pictures folder, as the desktop app
// wires it: real files, the real recycle bin, state in a real store.
class DesktopFilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = dir.folder(QStringLiteral("home"));
        PlatformFolders::setRootForTesting(dir.folder(QStringLiteral("app")));
        desktop = std::make_unique<test::DesktopFolders>(home);
        pictures = dir.folder(QStringLiteral("home/Pictures"));
        photo = dir.file(QStringLiteral("home/Pictures/Trip/IMG_1.jpg"), "the photo's bytes");
        library = std::make_unique<DesktopMediaLibrary>(preferences);
        library->setTrash(std::make_shared<RecycleBinLibraryTrash>(bin));
        MediaLibrary::setInstance(library.get());
    }
    void TearDown() override
    {
        MediaLibrary::setInstance(nullptr);
        library.reset();
        desktop.reset();
        PlatformFolders::setRootForTesting({});
    }

    LibraryItem only(PhotoFiler& filer)
    {
        EXPECT_EQ(filer.items().size(), 1);
        return filer.items().value(0);
    }

    test::TestDir dir;
    QString home, pictures, photo;
    std::unique_ptr<test::DesktopFolders> desktop;
    Preferences preferences{dir.path(QStringLiteral("preferences.json"))};
    NorvoTrash bin{[this]() -> QCoro::Task<QStringList> { co_return QStringList{home}; }};
    std::unique_ptr<DesktopMediaLibrary> library;
};

TEST_F(DesktopFilerTest, FilingMovesTheFileIntoTheKeepFolderAndUndoMovesItBack)
{
    PhotoFiler filer(&preferences);
    test::runSync(filer.load());
    const QString kept = pictures + QStringLiteral("/Kept");
    filer.setKeepFolder(kept);
    const LibraryItem item = only(filer);
    const PhotoFiler::Step before = filer.stepOf(item);

    filer.file(item);
    const QString moved = kept + QStringLiteral("/IMG_1.jpg");
    // Filed at once; listed from its new folder once the move is done.
    ASSERT_EQ(filer.filedItems().size(), 1);
    ASSERT_TRUE(test::waitUntil([&] {
        return QFileInfo::exists(moved) && filer.filedItems().value(0).place == QLatin1String("Pictures/Kept");
    }));
    EXPECT_FALSE(QFileInfo::exists(photo));
    ASSERT_EQ(filer.filedItems().size(), 1);
    EXPECT_EQ(filer.filedItems().first().id, MediaLibrary::fileIdOf(moved));
    EXPECT_EQ(filer.filedItems().first().place, QStringLiteral("Pictures/Kept"));

    // The move and the decision are on disk: a new run finds both.
    test::runSync(preferences.flush());
    {
        PhotoFiler restarted(&preferences);
        test::runSync(restarted.load());
        ASSERT_EQ(restarted.filedItems().size(), 1);
        EXPECT_EQ(restarted.filedItems().first().id, MediaLibrary::fileIdOf(moved));
        EXPECT_EQ(restarted.keepFolder(), kept);
    }

    // The undo step was taken before the move, under the old id.
    filer.putBack(before);
    ASSERT_TRUE(test::waitUntil([&] {
        return QFileInfo::exists(photo) && filer.items().value(0).place == QLatin1String("Pictures/Trip");
    }));
    EXPECT_FALSE(QFileInfo::exists(moved));
    EXPECT_TRUE(filer.filedItems().isEmpty());
    EXPECT_EQ(only(filer).id, MediaLibrary::fileIdOf(photo));
    EXPECT_EQ(dir.read(QStringLiteral("home/Pictures/Trip/IMG_1.jpg")), QByteArray("the photo's bytes"));
}

TEST_F(DesktopFilerTest, ADeletedPhotoWaitsInTheTrashOfItsDriveAndComesBackFromThereOrByUndo)
{
    PhotoFiler filer(&preferences);
    PhotoFilerTrash filerRows(filer);
    test::runSync(filer.load());
    const LibraryItem item = only(filer);
    const PhotoFiler::Step before = filer.stepOf(item);

    filer.deleteItem(item);
    // At once no longer the filer's row; gone from its list once the move is done.
    EXPECT_TRUE(test::runSync(filerRows.rows()).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(photo) && filer.items().isEmpty(); }));
    // Never off the disk: in the bin at the top of its drive, listed by the
    // Trash tab once, as the bin's row with where it came from.
    const QList<TrashEntry> entries = test::runSync(bin.all());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().from, photo);
    EXPECT_TRUE(entries.first().bin.startsWith(home + QStringLiteral("/.NorvoRecycleBin/")));
    EXPECT_TRUE(test::runSync(filerRows.rows()).isEmpty());
    EXPECT_TRUE(filer.items().isEmpty());

    // The filer's own undo brings it back from the bin.
    filer.putBack(before);
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(photo) && !filer.items().isEmpty(); }));
    EXPECT_TRUE(test::runSync(bin.all()).isEmpty());
    EXPECT_EQ(filer.unfiled().size(), 1);

    // Deleted again and put back from the Trash tab's row: the file is where
    // it was, and the filer no longer counts it as deleted.
    filer.deleteItem(only(filer));
    ASSERT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(photo) && filer.items().isEmpty(); }));
    const QList<TrashRow> rows = test::runSync(bin.rows());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(test::runSync(bin.restoreRows(rows)).done, 1);
    EXPECT_TRUE(QFileInfo::exists(photo));
    test::runSync(filer.refresh());
    EXPECT_TRUE(filer.inDeleted().isEmpty());
    EXPECT_EQ(filer.unfiled().size(), 1);
    EXPECT_EQ(dir.read(QStringLiteral("home/Pictures/Trip/IMG_1.jpg")), QByteArray("the photo's bytes"));
}

TEST_F(DesktopFilerTest, ErasingAfterTheWeekPutsTheFileIntoTheTrashRatherThanOffTheDisk)
{
    PhotoFiler filer(&preferences);
    test::runSync(filer.load());
    const int erased = test::runSync(filer.eraseAll({only(filer)}));
    EXPECT_EQ(erased, 1);
    EXPECT_FALSE(QFileInfo::exists(photo));
    const QList<TrashEntry> entries = test::runSync(bin.all());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().from, photo);
}

} // namespace
} // namespace norvo
