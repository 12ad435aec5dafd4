/*
 * Tests FileBrowser against real folders made in Scratch directories: listing, root places,
 * making, copying and moving items, and the storage request over MethodChannel. It also tests how
 * FilesSettings and its Preferences store keep each other up to date. Coroutines are driven to
 * their end with runSync, and results are checked by listing the folders again or by looking up
 * single paths. LogCapture, defined here too, collects Qt log messages for the tests that expect a
 * failure to be logged. Root places, the channel handler and the message handler are process-wide,
 * so what a test installs has to be taken out again.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "norvo_files/services/file_browser.h"
#include "norvo_files/services/files_settings.h"
#include "platform/method_channel.h"
#include "platform/preferences.h"
#include "scratch.h"
#include "support/plain_user.h"
#include "support/run_sync.h"

using namespace norvo;
using norvo::test::PlainUser;
using norvo::test::runSync;
using norvo::test::Scratch;

namespace norvo::test {

namespace {
// The lines live in a function static because Qt takes a plain function pointer as message
// handler: the lambda installed below can capture nothing, so it cannot reach a LogCapture object.
QStringList& captured()
{
    static QStringList lines;
    return lines;
}
QtMessageHandler& previous()
{
    static QtMessageHandler h = nullptr;
    return h;
}
} // namespace

// Starts with no lines and swaps in a handler that stores the message text without passing it on
// to the earlier handler. There is one slot for the earlier handler, so captures must not be
// nested: an inner one would overwrite what the outer one has to restore.
LogCapture::LogCapture()
{
    captured().clear();
    previous() = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        captured().append(m);
    });
}
LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous());
}
QStringList LogCapture::lines() const
{
    return captured();
}

} // namespace norvo::test

namespace {

QStringList names(const QList<FileEntry>& entries)
{
    QStringList out;
    for (const FileEntry& e : entries)
        out << e.name;
    return out;
}

// Names compare as text, not as numbers, so "10" comes before "9", and "Banana" falls between
// "apple" and "cherry" despite its capital. The two links appear in neither list, whether they
// point to a file or a folder, and ".git" shows up only when hiding is off.
TEST(FileBrowserList, SortsIgnoringCaseLeavesOutLinksAndHidesDotNamesOnRequest)
{
    Scratch dir;
    dir.folder(".git");
    dir.folder("Photos");
    dir.file("notes.txt", 5);
    dir.file("cherry");
    dir.file("Banana");
    dir.file("apple");
    dir.file("10");
    dir.file("9");
    dir.link("notes.txt", "link_to_file");
    dir.link("Photos", "link_to_folder");
    struct Case
    {
        bool hide;
        QStringList folders, files;
    } cases[] = {
        {true, {"Photos"}, {"10", "9", "apple", "Banana", "cherry", "notes.txt"}},
        {false, {".git", "Photos"}, {"10", "9", "apple", "Banana", "cherry", "notes.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hide);
        const FolderListing listing = FileBrowser::listSync(dir.path(), c.hide);
        EXPECT_EQ(names(listing.folders), c.folders);
        EXPECT_EQ(names(listing.files), c.files);
    }
    // notes.txt is the last file in sort order, which is why last() finds it.
    const FolderListing listing = FileBrowser::listSync(dir.path(), true);
    const FileEntry& notes = listing.files.last();
    EXPECT_EQ(notes.size, 5);
    EXPECT_TRUE(notes.hasStatus);
    // The bound is 1.6 billion seconds written in nanoseconds, a moment in 2020. A time given in
    // seconds, milliseconds or microseconds would fall far below it, so this checks the unit as
    // well as that a time was read.
    EXPECT_GT(notes.modifiedNs, 1'600'000'000LL * 1'000'000'000LL);
}

// A folder big enough to be read by two threads and joined, with names that
// share long prefixes, differ only in case past the eighth letter, or hold
// letters that lower-case to another length: the joined listing must be
// exactly what one plain sort by name gives.
TEST(FileBrowserList, ABigFolderComesInTheSameOrderAsOneSortByName)
{
    Scratch dir;
    const QStringList stems{"report", "Report", "REPORT_2024", "reportage", "a", "Äpfel", "äpfel",
                            "İstanbul", "istanbul", "😀smile", "zebra", "Zebra crossing", "ZZ"};
    QStringList made;
    for (int i = 0; i < 5000; ++i) {
        // The closing number is i itself, which keeps the names unique, while i % 977 and the X or
        // x in front of it vary the middle. For i = 1000 the stem is number 12, "ZZ", and the name
        // becomes "ZZ23x1000".
        const QString name = stems[i % stems.size()] + QString::number(i % 977) +
                             QString(QChar(i % 2 ? u'X' : u'x')) + QString::number(i);
        made << name;
        // Every tenth name becomes a folder, giving 500 folders and 4500 files, and the split
        // further down must use the same test.
        if (i % 10 == 0)
            dir.folder(name.toUtf8());
        else
            dir.file(name.toUtf8());
    }
    const FolderListing listing = FileBrowser::listSync(dir.path(), false);
    QStringList folders, files;
    for (int i = 0; i < made.size(); ++i)
        (i % 10 == 0 ? folders : files) << made[i];
    std::sort(folders.begin(), folders.end(), FileBrowser::nameLess);
    std::sort(files.begin(), files.end(), FileBrowser::nameLess);
    EXPECT_EQ(names(listing.folders), folders);
    EXPECT_EQ(names(listing.files), files);
}

TEST(FileBrowserList, CarriesNamesThatAreNotUtf8ByteExactly)
{
    Scratch dir;
    // The byte E9 followed by an ASCII letter or a dot is not valid UTF-8. Decoding turns it into
    // U+FFFD, which cannot be turned back, so the entry has to keep the raw bytes beside the name
    // it displays.
    const QByteArray bad("r\xe9sum\xe9.txt");
    dir.file(bad, 3);
    dir.folder("d\xff");
    const FolderListing listing = FileBrowser::listSync(dir.path(), true);
    ASSERT_EQ(listing.files.size(), 1);
    ASSERT_EQ(listing.folders.size(), 1);
    EXPECT_EQ(listing.files[0].nameBytes(), bad);
    EXPECT_EQ(listing.files[0].name, QString::fromUtf8("r\uFFFDsum\uFFFD.txt"));
    EXPECT_EQ(listing.folders[0].nameBytes(), QByteArray("d\xff"));
    // The path made from an entry reaches the very same file.
    EXPECT_TRUE(TrashPaths::entity(listing.pathOf(listing.files[0])).exists());
    EXPECT_TRUE(TrashPaths::entity(listing.pathOf(listing.folders[0])).isFolder());
}

TEST(FileBrowserList, AFolderThatCannotBeReadListsEmptyWithOneLogLine)
{
    Scratch dir;
    const QString missing = dir.path() + "/missing";
    norvo::test::LogCapture log;
    const FolderListing listing = runSync(FileBrowser::list(missing));
    EXPECT_TRUE(listing.folders.isEmpty());
    EXPECT_TRUE(listing.files.isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    // The line carries both the system's reason and the path, and there must be just one, so a
    // failed listing is not reported twice.
    EXPECT_EQ(log.lines()[0], "files: No such file or directory " + missing);
}

TEST(FileBrowserRoots, HomeThenSystemThenMountedVolumesWithReadableLabels)
{
    Scratch dir;
    const QString home = dir.folder("home/me");
    dir.folder("media/me/USB Stick");
    dir.folder("media/me/Backup");
    dir.folder("mnt/data");
    // The folder run/media/me is never made, so this also checks that a missing mount parent adds
    // no root and raises no error. Volumes are sorted by name within their parent, Backup before
    // USB Stick, while the parents keep the order given here.
    const RootPlaces places{home, "/", {dir.path() + "/media/me", dir.path() + "/run/media/me",
                                        dir.path() + "/mnt"}};
    const QList<FileRoot> expected = {{home, "Home"},
                                      {"/", "Computer"},
                                      {dir.path() + "/media/me/Backup", "Backup"},
                                      {dir.path() + "/media/me/USB Stick", "USB Stick"},
                                      {dir.path() + "/mnt/data", "data"}};
    FileBrowser::setRootPlacesForTesting(places);
    EXPECT_EQ(runSync(FileBrowser::roots()), expected);
    // The places are process-wide, so the override is lifted for the tests that follow. The check
    // above is an EXPECT, which lets a mismatch still reach this line.
    FileBrowser::setRootPlacesForTesting(std::nullopt);
}

TEST(FileBrowserChanges, NewItemsTakeFreeNames)
{
    Scratch dir;
    dir.file("a.txt");
    dir.file("a (2).txt");
    dir.folder("Photos");
    // Both "a.txt" and "a (2).txt" are taken, so the next free number is 3, placed before the
    // extension. In ".profile" the leading dot starts no extension, so there the number goes at
    // the end.
    EXPECT_EQ(runSync(FileBrowser::newFile(dir.path(), "a.txt")), dir.path() + "/a (3).txt");
    EXPECT_EQ(runSync(FileBrowser::newFolder(dir.path(), "Photos")), dir.path() + "/Photos (2)");
    EXPECT_EQ(runSync(FileBrowser::newFile(dir.path(), ".profile")), dir.path() + "/.profile");
    EXPECT_EQ(runSync(FileBrowser::newFile(dir.path(), ".profile")), dir.path() + "/.profile (2)");
    EXPECT_TRUE(TrashPaths::entity(dir.path() + "/Photos (2)").isFolder());
}

// A name that is not one new item in the folder is refused whoever asks,
// and nothing is made, there or anywhere else.
TEST(FileBrowserChanges, NewItemsRefuseNamesThatAreNotOneNewItem)
{
    Scratch dir;
    const QString parent = dir.folder("inner");
    // The explicit length of 9 keeps the zero byte inside the last name. Without it the string
    // would end at "cut", which is an acceptable name.
    const QString refused[] = {"",    ".",          "..",
                               "a/b", "../escaped", QString::fromUtf8("cut\0short", 9)};
    for (const QString& name : refused) {
        for (const bool folder : {true, false}) {
            SCOPED_TRACE(QString(name + (folder ? " as a folder" : " as a file")).toStdString());
            try {
                runSync(folder ? FileBrowser::newFolder(parent, name)
                               : FileBrowser::newFile(parent, name));
                // Reached only when the call returned instead of throwing, which means that an
                // item was made.
                ADD_FAILURE() << "made";
            } catch (const FileSystemError& e) {
                EXPECT_EQ(e.code(), EINVAL);
            }
        }
    }
    // The outer folder is listed too, because "../escaped" would land there, beside inner, and not
    // in the parent that was asked for.
    EXPECT_EQ(names(FileBrowser::listSync(dir.path(), false).folders), QStringList{"inner"});
    EXPECT_TRUE(FileBrowser::listSync(dir.path(), false).files.isEmpty());
    const FolderListing inside = FileBrowser::listSync(parent, false);
    EXPECT_TRUE(inside.folders.isEmpty() && inside.files.isEmpty());
}

TEST(FileBrowserChanges, CopySkipsAFolderIntoItselfAndNeverOverwrites)
{
    Scratch dir;
    const QString folder = dir.folder("Work");
    dir.file("Work/sub/inner.txt", 4);
    const QString file = dir.file("a.txt", 7);
    dir.file("Work/sub/a.txt", 1);
    dir.file("Work/sub/a (2).txt", 2);
    QStringList announced;
    // Work is to be copied into its own subfolder, which would never come to an end, so it is left
    // out: neither announced nor among the results. The file meets "a.txt" and "a (2).txt" at the
    // target and becomes "a (3).txt".
    const auto done = runSync(FileBrowser::copy(
        {TrashPaths::entity(folder), TrashPaths::entity(file)}, folder + "/sub",
        [&](const QString& name) { announced << name; }));
    EXPECT_EQ(announced, QStringList{"a.txt"});
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].second, folder + "/sub/a (3).txt");
    EXPECT_EQ(TrashPaths::entity(folder + "/sub/a (3).txt").kind, TrashEntity::Kind::file);
    EXPECT_TRUE(TrashPaths::entity(file).exists());
}

TEST(FileBrowserChanges, MoveAcrossFileSystemsCarriesOddNamesAndLinks)
{
    Scratch source;
    // /dev/shm is normally a memory file system of its own. A rename cannot cross from one file
    // system to another, so the move has to copy the tree and then remove the source.
    Scratch target(QStringLiteral("/dev/shm/norvo_move_XXXXXX"));
    const QString folder = source.folder("Trip");
    source.file("Trip/\xff\xfe.jpg", 1234);
    source.link("\xff\xfe.jpg", "Trip/latest");
    const auto done = runSync(FileBrowser::move({TrashPaths::entity(folder)}, target.path()));
    ASSERT_EQ(done.size(), 1);
    EXPECT_FALSE(TrashPaths::entity(folder).exists());
    const FolderListing moved = FileBrowser::listSync(done[0].second, false);
    // The folder holds a file and a link, but listings leave links out, so one file is expected
    // here and the link is looked up by its path below.
    ASSERT_EQ(moved.files.size(), 1);
    EXPECT_EQ(moved.files[0].nameBytes(), QByteArray("\xff\xfe.jpg"));
    EXPECT_EQ(moved.files[0].size, 1234);
    EXPECT_TRUE(TrashPaths::entity(done[0].second + "/latest").link);
}

// A move across file systems whose source cannot be removed (its folder is
// read-only) is refused before anything is copied: the files stay whole
// where they were, and nothing is left at the target.
TEST(FileBrowserChanges, AMoveThatCouldNotRemoveItsSourceChangesNothing)
{
    Scratch source;
    PlainUser user(source.path());
    // Root is not bound by permission bits, so without this check the read-only folder might stop
    // nothing and the test would prove nothing.
    ASSERT_TRUE(user.permissionsApply());
    Scratch target(QStringLiteral("/dev/shm/norvo_move_XXXXXX"));
    const QString folder = source.folder("locked/Trip");
    source.file("locked/Trip/photo.jpg", 1234);
    ::chmod(source.native("locked").constData(), 0555);
    try {
        runSync(FileBrowser::move({TrashPaths::entity(folder)}, target.path()));
        ADD_FAILURE() << "moved";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message().toStdString(), "Permission denied");
        // Removing an entry needs write permission on the folder that holds it, so the error names
        // locked and not Trip.
        EXPECT_EQ(e.path().toStdString(), QString(source.path() + "/locked").toStdString());
    }
    ::chmod(source.native("locked").constData(), 0755);
    const FolderListing trip = FileBrowser::listSync(folder, false);
    ASSERT_EQ(trip.files.size(), 1);
    EXPECT_EQ(trip.files[0].size, 1234);
    const FolderListing there = FileBrowser::listSync(target.path(), false);
    EXPECT_TRUE(there.folders.isEmpty() && there.files.isEmpty());
}

TEST(FileBrowserAsk, UnhandledOnTheDesktopAndPlatformErrorsAreLogged)
{
    EXPECT_THROW(runSync(FileBrowser::ask()), MissingPluginException);
    MethodChannel::setHandler(QString::fromLatin1(MethodChannel::kStorage),
                              [](const QString&, const QVariant&) -> QCoro::Task<QVariant> {
                                  // The co_return after the throw is never reached, but it makes
                                  // the lambda a coroutine, so the exception is kept in the task
                                  // and comes out when that is awaited.
                                  throw PlatformException("denied", "no settings screen");
                                  co_return QVariant();
                              });
    norvo::test::LogCapture log;
    EXPECT_NO_THROW(runSync(FileBrowser::ask()));
    MethodChannel::setHandler(QString::fromLatin1(MethodChannel::kStorage), {});
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("files: PlatformException(denied"));
}

TEST(FilesSettingsTest, LoadsOnceAndWritesOnlyRealChanges)
{
    Scratch dir;
    Preferences store(dir.path() + "/prefs.json");
    // Stored before the spies exist, so this write is not among the counted signals. It differs
    // from the true that hideHidden() gives before loading, which makes the effect of load()
    // visible.
    store.setBool(FilesSettings::kHideHiddenKey, false);
    FilesSettings settings(store);
    QSignalSpy notified(&settings, &FilesSettings::changed);
    QSignalSpy written(&store, &Preferences::changed);
    EXPECT_TRUE(settings.hideHidden());
    runSync(settings.load());
    EXPECT_FALSE(settings.hideHidden());
    EXPECT_EQ(notified.count(), 1);

    // Setting the present value must neither notify listeners nor write to the store, so both
    // counts stay where they were.
    settings.setHideHidden(false); // the value it has
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(written.count(), 0);

    settings.setHideHidden(true);
    EXPECT_EQ(notified.count(), 2);
    EXPECT_EQ(store.getBool(FilesSettings::kHideHiddenKey), std::optional<bool>(true));

    // A change made elsewhere in the app reaches the listeners.
    store.setBool(FilesSettings::kHideHiddenKey, false);
    // The settings object was not touched here: it follows the store's change by itself and
    // notifies once more.
    EXPECT_FALSE(settings.hideHidden());
    EXPECT_EQ(notified.count(), 3);
}

} // namespace
