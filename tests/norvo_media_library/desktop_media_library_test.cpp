/*
 * Runs the desktop media library on real files in a temporary home and checks what it lists,
 * moves, keeps between runs and turns into thumbnails. The fixture points the application's and
 * the desktop's folders into that home before a library is built. Pictures with an EXIF date are
 * put together byte by byte and clips are made by ffmpeg, which must be installed. A second
 * library over the same preferences plays the part of a restart or of a fresh start without
 * memory. The closing tests call CaptureTimes directly, with working containers and with broken
 * ones.
 */
#include <algorithm>
#include <chrono>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include "norvo_media_library/capture_times.h"
#include "norvo_media_library/desktop_media_library.h"
#include "norvo_media_library/media_fixtures.h"
#include "norvo_media_library/shared_thumbnails.h"
#include "platform/platform_folders.h"
#include "platform/preferences.h"
#include "support/desktop_folders.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

// A JPEG whose EXIF block says when it was taken, as cameras write it:
// IFD0 points to the EXIF IFD, which holds DateTimeOriginal (and, when
// given, the offset of that time).
QByteArray jpegTakenAt(const QByteArray& taken, const QByteArray& offset = {})
{
    // The picture only has to be a valid JPEG for the EXIF block to be inserted into.
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");

    // Low byte first, as the TIFF header below announces: 0x8769 is written as 69 87. The 32-bit
    // writer puts out the low half before the high one.
    auto u16 = [](QByteArray& out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray& out, quint32 v) { u16(out, quint16(v & 0xffff)); u16(out, quint16(v >> 16)); };
    // EXIF texts end in a zero byte that counts towards their length: a date of 19 characters
    // takes 20 bytes.
    const QByteArray time = taken + '\0';
    const QByteArray zone = offset.isEmpty() ? QByteArray() : offset + '\0';
    const int entries = zone.isEmpty() ? 1 : 2;
    // Offsets count from the start of the TIFF header: 8 bytes of header, then IFD0 with a 2-byte
    // count, one 12-byte entry and a 4-byte link, which puts the EXIF IFD at 26.
    const quint32 exifIfd = 8 + 2 + 12 + 4;
    // The texts are too long for the four value bytes of an entry, so they follow the EXIF IFD and
    // the entries hold their offsets. With one entry the date starts at 26 + 2 + 12 + 4 = 44, with
    // two at 56.
    const quint32 timeAt = exifIfd + 2 + 12 * entries + 4;
    // The length is given because the header contains a zero byte.
    QByteArray tiff("II*\0", 4);
    u32(tiff, 8);
    u16(tiff, 1);
    // An entry is tag, type, count and value; here the value is the offset of the EXIF IFD.
    u16(tiff, 0x8769), u16(tiff, 4), u32(tiff, 1), u32(tiff, exifIfd);
    // A link of zero ends the chain: no further IFD follows.
    u32(tiff, 0);
    u16(tiff, quint16(entries));
    // TIFF wants the entries of an IFD in rising order of their tags, so the date comes before its
    // offset. The offset's text lies directly behind the date's 20 bytes.
    u16(tiff, 0x9003), u16(tiff, 2), u32(tiff, quint32(time.size())), u32(tiff, timeAt);
    if (!zone.isEmpty())
        u16(tiff, 0x9011), u16(tiff, 2), u32(tiff, quint32(zone.size())), u32(tiff, timeAt + quint32(time.size()));
    u32(tiff, 0);
    tiff += time + zone;
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xff\xe1", 2);
    // The segment length is high byte first, unlike the TIFF data, and counts its own two bytes
    // but not the marker. With the date alone the payload is 6 + 44 + 20 = 70 bytes, so 72 is
    // written.
    app1.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff));
    // The first two bytes are the JPEG's start marker, which has to stay in front; the EXIF
    // segment goes between it and the rest.
    return jpeg.left(2) + app1 + payload + jpeg.mid(2);
}

// A short clip made with that creation time, in the container its name
// says, with `codec`.
QString clipCreatedAt(const QString& path, const QString& created,
                      const QString& codec = QStringLiteral("mpeg4"))
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // With -nostdin and -y ffmpeg neither reads input nor asks before overwriting, so it cannot
    // hang on a question. 0.3 s at 10 frames a second makes three frames.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=160x90:rate=10"), QStringLiteral("-t"), QStringLiteral("0.3"),
                  QStringLiteral("-c:v"), codec, QStringLiteral("-metadata"),
                  QStringLiteral("creation_time=") + created, path});
    // The wait also fails when ffmpeg could not be started. GoogleTest reports the exception as a
    // failure of the test, with ffmpeg's own output in it.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg could not make a clip: " + ffmpeg.readAll().toStdString());
    return path;
}

// The modification time put() gives by default. It has whole seconds, as the thumbnails record it
// in seconds.
const QDateTime kOld(QDate(2019, 1, 2), QTime(3, 4, 5));

class DesktopMediaLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = dir.folder(QStringLiteral("home"));
        PlatformFolders::setRootForTesting(dir.folder(QStringLiteral("app")));
        desktop = std::make_unique<test::DesktopFolders>(home);
        pictures = dir.folder(QStringLiteral("home/Pictures"));
        videos = dir.folder(QStringLiteral("home/Videos"));
    }
    void TearDown() override
    {
        // The root is set for the whole process, so it is cleared here before another test can
        // inherit a folder that is gone.
        desktop.reset();
        PlatformFolders::setRootForTesting({});
    }

    // The shared cache's picture for `path` in `folder` ("large", "fail/…"),
    // named by the format's rules from the MD5 of the URI; checked to carry
    // the URI and the file's modification time kOld.
    QImage cachedFor(const QString& path, const QString& folder)
    {
        // Joined without percent-escaping, so this suits only paths whose characters a URI leaves
        // as they are. One differing byte would give another MD5 and so another file name.
        const QByteArray uri = "file://" + QFile::encodeName(path);
        const QString file = home + QStringLiteral("/.cache/thumbnails/") + folder + QLatin1Char('/') +
                             QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                             QStringLiteral(".png");
        QImageReader reader(file, "png");
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << file.toStdString();
        EXPECT_EQ(image.text(QStringLiteral("Thumb::URI")).toUtf8(), uri);
        EXPECT_EQ(image.text(QStringLiteral("Thumb::MTime")), QString::number(kOld.toSecsSinceEpoch()));
        // Neither the group nor others may read a cached picture.
        EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        return image;
    }

    QString put(const QString& relative, const QByteArray& bytes, const QDateTime& modified = kOld)
    {
        return dir.file(QStringLiteral("home/") + relative, bytes, modified);
    }

    // Members are built in the order they are declared, and preferences takes its path from this
    // one, so it has to come first.
    test::TestDir dir;
    QString home, pictures, videos;
    std::unique_ptr<test::DesktopFolders> desktop;
    Preferences preferences{dir.path(QStringLiteral("preferences.json"))};
};

TEST_F(DesktopMediaLibraryTest, ListsEveryPictureAndVideoOfTheUsersFoldersAtTheTimeItWasTaken)
{
    const QString beach = put(QStringLiteral("Pictures/Trip/beach.jpg"), jpegTakenAt("2021:07:08 10:11:12"));
    // Ten o'clock at +02:00 is 08:00 UTC, the time expected below.
    const QString zoned = put(QStringLiteral("Pictures/zoned.jpg"), jpegTakenAt("2021:07:08 10:00:00", "+02:00"));
    const QString plain = put(QStringLiteral("Pictures/Screenshots/shot.png"), QByteArray());
    // Writing the picture changes the file's time, so the time is set afterwards. With no date
    // inside, that time is the one listed.
    test::makePicture(plain, 20, 10);
    test::setTaken(plain, kOld);
    const QString clip = clipCreatedAt(videos + QStringLiteral("/clip.mp4"), QStringLiteral("2020-05-06T07:08:09Z"));
    // None of these three may be listed: a picture in a hidden folder, a text file and a sound
    // file among the videos.
    put(QStringLiteral("Pictures/.thumbs/hidden.jpg"), jpegTakenAt("2022:01:01 00:00:00"));
    put(QStringLiteral("Pictures/notes.txt"), "not media");
    put(QStringLiteral("Videos/voice.m4a"), "sound is not a photo");

    DesktopMediaLibrary library(preferences);
    EXPECT_EQ(library.folders(), (QStringList{pictures, videos}));
    const QList<LibraryItem> items = test::runSync(library.everything());

    // Oldest first: the items are compared by position, so the order is checked along with the
    // contents.
    struct Expected
    {
        QString path;
        CameraKind kind;
        QString place;
        QDateTime taken;
    } expected[] = {
        {plain, CameraKind::image, QStringLiteral("Pictures/Screenshots"), kOld},
        {clip, CameraKind::video, QStringLiteral("Videos"), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC)},
        {zoned, CameraKind::image, QStringLiteral("Pictures"),
         QDateTime(QDate(2021, 7, 8), QTime(8, 0), Qt::UTC)},
        {beach, CameraKind::image, QStringLiteral("Pictures/Trip"), QDateTime(QDate(2021, 7, 8), QTime(10, 11, 12))},
    };
    // Stops the test on a wrong count, as the loop would otherwise index past the end of the list.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].path.toStdString());
        EXPECT_EQ(items[i].id, MediaLibrary::fileIdOf(expected[i].path));
        EXPECT_EQ(items[i].name(), QFileInfo(expected[i].path).fileName());
        EXPECT_EQ(items[i].kind, expected[i].kind);
        EXPECT_EQ(items[i].place, expected[i].place);
        EXPECT_EQ(items[i].folder, QFileInfo(expected[i].path).absolutePath());
        // Compared as instants, since the expected times are partly local and partly UTC.
        EXPECT_EQ(items[i].taken.toMSecsSinceEpoch(), expected[i].taken.toMSecsSinceEpoch());
        EXPECT_EQ(items[i].size, QFileInfo(expected[i].path).size());
    }
}

TEST_F(DesktopMediaLibraryTest, ARestartReadsTheDatesOfOnlyTheFilesThatChanged)
{
    const QString one = put(QStringLiteral("Pictures/one.jpg"), jpegTakenAt("2021:01:01 01:00:00"));
    put(QStringLiteral("Pictures/two.jpg"), jpegTakenAt("2021:01:02 01:00:00"));
    {
        // The inner block ends this library before the next one starts from the same preferences.
        DesktopMediaLibrary library(preferences);
        EXPECT_EQ(test::runSync(library.everything()).size(), 2);
        EXPECT_EQ(library.lastReadCount(), 2);
    }
    DesktopMediaLibrary restarted(preferences);
    EXPECT_EQ(test::runSync(restarted.everything()).size(), 2);
    // Both dates come from what the first library left behind; no file had to be read for them.
    EXPECT_EQ(restarted.lastReadCount(), 0);

    // A changed file is read again, and its new date is the one listed.
    dir.file(QStringLiteral("home/Pictures/one.jpg"), jpegTakenAt("2023:03:03 03:00:00"), kOld.addSecs(5));
    const QList<LibraryItem> items = test::runSync(restarted.everything());
    EXPECT_EQ(restarted.lastReadCount(), 1);
    ASSERT_EQ(items.size(), 2);
    // The list runs from oldest to newest, so the new date of 2023 moves this picture from the
    // first place to the last.
    EXPECT_EQ(items.last().id, MediaLibrary::fileIdOf(one));
    EXPECT_EQ(items.last().taken, QDateTime(QDate(2023, 3, 3), QTime(3, 0)));
}

TEST_F(DesktopMediaLibraryTest, TheLibraryFoldersFollowTheDesktopsUserFoldersAndTheSetting)
{
    // A videos folder inside the pictures folder is left out, as its parent covers it already.
    // Naming the home itself counts as having no such folder, with or without the closing slash.
    struct Case
    {
        const char* name;
        QByteArray userDirs;
        QStringList expected;
    } cases[] = {
        {"named", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n",
         {QStringLiteral("Bilder"), QStringLiteral("Filme")}},
        {"videos inside pictures", "XDG_PICTURES_DIR=\"$HOME/Media\"\nXDG_VIDEOS_DIR=\"$HOME/Media/Clips\"\n",
         {QStringLiteral("Media")}},
        {"switched off by naming the home", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/\"\n",
         {QStringLiteral("Pictures")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so defaultFolders() has to read it anew on every
        // call.
        dir.file(QStringLiteral("home/.config/user-dirs.dirs"), c.userDirs);
        QStringList expected;
        for (const QString& name : c.expected)
            expected.append(home + QLatin1Char('/') + name);
        EXPECT_EQ(DesktopMediaLibrary::defaultFolders(), expected);
    }

    DesktopMediaLibrary library(preferences);
    QSignalSpy changed(&library, &MediaLibrary::changed);
    const QString extra = dir.folder(QStringLiteral("elsewhere/Photos"));
    // The inner folder is dropped because its parent is in the list too; the others keep the order
    // given.
    library.setFolders({extra, extra + QStringLiteral("/inner"), pictures});
    EXPECT_EQ(library.folders(), (QStringList{extra, pictures}));
    EXPECT_GE(changed.count(), 1);
    // An empty list is a setting of its own: it means no folders and does not bring the defaults
    // back.
    library.setFolders({});
    EXPECT_TRUE(library.folders().isEmpty());
    EXPECT_TRUE(test::runSync(library.everything()).isEmpty());
}

TEST_F(DesktopMediaLibraryTest, MovingIntoAnAlbumMovesTheFileForRealUnderAFreeName)
{
    const QString photo = put(QStringLiteral("Pictures/IMG_1.jpg"), jpegTakenAt("2021:01:01 01:00:00"));
    // Has the same name as the photo to be moved, and must keep its contents.
    const QString taken = put(QStringLiteral("Pictures/Kept/IMG_1.jpg"), "already here");
    DesktopMediaLibrary library(preferences);
    QList<LibraryItem> items = test::runSync(library.everything());
    ASSERT_EQ(items.size(), 2);
    // Picks the photo by its id, so the test does not depend on the order of the list.
    const LibraryItem item = items.first().id == MediaLibrary::fileIdOf(photo) ? items.first() : items.last();

    QSignalSpy renamed(&library, &MediaLibrary::renamed);
    const QString album = pictures + QStringLiteral("/Kept");
    // moveTo() answers with the number of items moved. The free name gets its number before the
    // extension: IMG_1.jpg becomes IMG_1 (2).jpg.
    EXPECT_EQ(test::runSync(library.moveTo({item}, album)), 1);
    const QString moved = album + QStringLiteral("/IMG_1 (2).jpg");
    EXPECT_FALSE(QFileInfo::exists(photo));
    EXPECT_EQ(dir.read(QStringLiteral("home/Pictures/Kept/IMG_1.jpg")), QByteArray("already here"));
    ASSERT_EQ(renamed.count(), 1);
    // The signal carries a map from old ids to new ones, by which holders of an id can follow the
    // file.
    const auto newIds = renamed.first().first().value<QHash<QString, QString>>();
    EXPECT_EQ(newIds.value(item.id), MediaLibrary::fileIdOf(moved));

    // A new album is a new folder; and the move is on the disk, so another
    // run of the library finds the item where it went.
    const QString fresh = pictures + QStringLiteral("/New album");
    // The item still describes the place before the first move, so its id and folder are updated
    // by hand for the second.
    LibraryItem movedItem = item;
    movedItem.id = MediaLibrary::fileIdOf(moved);
    movedItem.folder = album;
    EXPECT_EQ(test::runSync(library.moveTo({movedItem}, fresh)), 1);
    DesktopMediaLibrary restarted(preferences);
    items = test::runSync(restarted.everything());
    const auto found = std::find_if(items.cbegin(), items.cend(), [](const LibraryItem& each) {
        return each.place == QLatin1String("Pictures/New album");
    });
    ASSERT_NE(found, items.cend());
    EXPECT_EQ(found->name(), QStringLiteral("IMG_1 (2).jpg"));
    EXPECT_EQ(QFileInfo(found->folder).fileName(), QStringLiteral("New album"));
}

TEST_F(DesktopMediaLibraryTest, ThumbnailsAreSharedWithTheDesktopsOtherPrograms)
{
    const QString photo = put(QStringLiteral("Pictures/IMG_1.jpg"), QByteArray());
    // Twice as wide as high: fitted into 256 it becomes 256 by 128, the size checked below.
    test::makePicture(photo, 600, 300, QColor(200, 40, 40));
    test::setTaken(photo, kOld);
    DesktopMediaLibrary library(preferences);
    const QList<LibraryItem> items = test::runSync(library.everything());
    ASSERT_EQ(items.size(), 1);

    // Ours, written by the format's rules: path from the MD5 of the URI,
    // a PNG carrying the URI and the file's modification time.
    const auto bytes = test::runSync(library.thumbnail(items.first(), 256));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(cachedFor(photo, QStringLiteral("large")).size(), QSize(256, 128));
    const QByteArray uri = "file://" + QFile::encodeName(photo);
    const QString written = home + QStringLiteral("/.cache/thumbnails/large/") +
                            QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                            QStringLiteral(".png");

    // Another program's thumbnail for the same file is used as it is: a
    // green one shows green, though the photo is red.
    QImage theirs(128, 64, QImage::Format_RGB32);
    theirs.fill(QColor(20, 200, 20));
    // The two texts tie the picture to one file and to one version of it; the second is what makes
    // it stale later on.
    theirs.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(uri));
    theirs.setText(QStringLiteral("Thumb::MTime"), QString::number(kOld.toSecsSinceEpoch()));
    // A request for 128 is served from the normal folder, one for 256 from the large one; the file
    // name is the same in both.
    const QString normal = QString(written).replace(QStringLiteral("/large/"), QStringLiteral("/normal/"));
    QDir().mkpath(QFileInfo(normal).absolutePath());
    ASSERT_TRUE(theirs.save(normal, "PNG"));
    // A new library has nothing in memory from the first request, so a green answer can only come
    // from the shared cache.
    DesktopMediaLibrary other(preferences);
    const auto shared = test::runSync(other.thumbnail(items.first(), 128));
    ASSERT_TRUE(shared);
    const QColor seen = QImage::fromData(*shared).pixelColor(10, 10);
    EXPECT_GT(seen.green(), 150);
    EXPECT_LT(seen.red(), 80);

    // Once the file changes, that thumbnail is stale and a new one is made.
    test::setTaken(photo, kOld.addSecs(60));
    // The item was listed before the time changed, so the library has to look at the file's
    // present time rather than rely on the listing.
    DesktopMediaLibrary third(preferences);
    const auto remade = test::runSync(third.thumbnail(items.first(), 128));
    ASSERT_TRUE(remade);
    EXPECT_GT(QImage::fromData(*remade).pixelColor(10, 10).red(), 150);
}

TEST_F(DesktopMediaLibraryTest, AFileNoThumbnailCanBeMadeOfIsNotReadAgainUntilItChanges)
{
    // The extensions get both files listed, while their contents cannot be decoded.
    const QString photo = put(QStringLiteral("Pictures/broken.jpg"), "not a picture at all");
    const QString clip = put(QStringLiteral("Videos/broken.mp4"), "not a video either");
    DesktopMediaLibrary library(preferences);
    const QList<LibraryItem> items = test::runSync(library.everything());
    ASSERT_EQ(items.size(), 2);
    const auto itemOf = [&](const QString& path) {
        return *std::find_if(items.begin(), items.end(),
                             [&](const LibraryItem& item) { return MediaLibrary::pathOfFileId(item.id) == path; });
    };

    // Each is marked, by the format's rules, for this version of the file.
    for (const QString& path : {photo, clip}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(test::runSync(library.thumbnail(itemOf(path), 256), 60s));
        // Called for its checks alone: the mark must exist, carry the URI and the time kOld, and
        // be private to the user.
        cachedFor(path, QStringLiteral("fail/norvo-palen-files"));
    }

    // The mark stands for the file as it was: the photo mended behind the
    // library's back with its time kept is not read again...
    test::makePicture(photo, 60, 30, QColor(200, 40, 40));
    // Without setting the time back, writing the picture would itself count as a change.
    test::setTaken(photo, kOld);
    EXPECT_FALSE(test::runSync(library.thumbnail(itemOf(photo), 256)));
    // ...and once it changes, it is.
    test::setTaken(photo, kOld.addSecs(60));
    const auto mended = test::runSync(library.thumbnail(itemOf(photo), 256));
    ASSERT_TRUE(mended);
    EXPECT_GT(QImage::fromData(*mended).pixelColor(5, 5).red(), 150);
}

TEST_F(DesktopMediaLibraryTest, FilesAddedByOtherProgramsAreNoticedWithoutARestart)
{
    put(QStringLiteral("Pictures/Trip/one.jpg"), jpegTakenAt("2021:01:01 01:00:00"));
    DesktopMediaLibrary library(preferences);
    EXPECT_EQ(test::runSync(library.everything()).size(), 1);
    // Set up after the first listing, so signals sent during it are not counted.
    QSignalSpy changed(&library, &MediaLibrary::changed);
    // Lies one level below the library folder, so the watch has to reach into subfolders.
    put(QStringLiteral("Pictures/Trip/two.jpg"), jpegTakenAt("2021:01:02 01:00:00"));
    // Returns as soon as the signal comes and fails only after five seconds without one.
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(test::runSync(library.everything()).size(), 2);
}

TEST_F(DesktopMediaLibraryTest, APaletteScreenshotKeepsItsColourInItsThumbnail)
{
    // Two palette entries, as screenshot and drawing tools save a plain area.
    QImage palette(400, 800, QImage::Format_Mono);
    palette.setColorTable({qRgb(255, 215, 0), qRgb(255, 255, 255)});
    // Index 0 everywhere makes the whole picture gold; the white entry stays unused, so any white
    // or black in the thumbnail is a colour gone wrong.
    palette.fill(0);
    const QString shot = pictures + QStringLiteral("/shot.png");
    ASSERT_TRUE(palette.save(shot, "PNG"));
    DesktopMediaLibrary library(preferences);
    const QList<LibraryItem> items = test::runSync(library.everything());
    ASSERT_EQ(items.size(), 1);
    // One size is smaller than the picture and one larger. Fitted into 256, 400 by 800 becomes 128
    // by 256, so all the points sampled below still lie inside.
    for (const int size : {256, 1600}) {
        SCOPED_TRACE(size);
        const auto bytes = test::runSync(library.thumbnail(items.first(), size));
        ASSERT_TRUE(bytes);
        const QImage thumb = QImage::fromData(*bytes);
        // Two neighbouring points are among the three, as a dither pattern could look right at one
        // pixel and wrong at the next.
        for (const QPoint at : {QPoint(5, 5), QPoint(6, 5), QPoint(40, 90)}) {
            const QColor seen = thumb.pixelColor(at);
            EXPECT_GT(seen.red(), 230);
            EXPECT_GT(seen.green(), 190);
            EXPECT_LT(seen.blue(), 40);
        }
    }
}

TEST(CaptureTimesTest, VideosSayWhenTheyWereMadeInEveryContainer)
{
    test::TestDir dir;
    const QDateTime made(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC);
    // WebM does not take the mpeg4 codec of the other three, so its clip is made with libvpx.
    for (const auto& [name, codec] : {std::pair{"clip.mp4", "mpeg4"}, std::pair{"clip.mov", "mpeg4"},
                                      std::pair{"clip.mkv", "mpeg4"}, std::pair{"clip.webm", "libvpx"}}) {
        SCOPED_TRACE(name);
        const QString clip = clipCreatedAt(dir.path(QString::fromLatin1(name)),
                                           QStringLiteral("2020-05-06T07:08:09Z"), QString::fromLatin1(codec));
        // The answer is in milliseconds since the epoch, so the UTC time given to ffmpeg must come
        // back unshifted by the local zone.
        EXPECT_EQ(CaptureTimes::readTaken(QFile::encodeName(clip), CameraKind::video),
                  std::optional<qint64>(made.toMSecsSinceEpoch()));
    }
}

TEST(CaptureTimesTest, FilesThatSayNothingUsableGiveNone)
{
    test::TestDir dir;
    struct Case
    {
        const char* name;
        // Contents with zero bytes are built with an explicit length, since a plain string would
        // end at the first zero.
        QByteArray bytes;
        CameraKind kind;
    } cases[] = {
        {"empty", {}, CameraKind::image},
        {"not a picture", "hello", CameraKind::image},
        {"a date of zeros", jpegTakenAt("0000:00:00 00:00:00"), CameraKind::image},
        {"a cut-off movie header", QByteArray("\0\0\0\x20moov\0\0\0\x40mvhd", 16), CameraKind::video},
        {"a box claiming to be bigger than the file", QByteArray("\xff\xff\xff\xf0moov", 8), CameraKind::video},
        {"a Matroska header alone", QByteArray("\x1a\x45\xdf\xa3\x80", 5), CameraKind::video},
        {"a Matroska segment cut short",
         QByteArray("\x1a\x45\xdf\xa3\x80\x18\x53\x80\x67\x88\x15\x49\xa9\x66\x90\x44\x61\x88\x00", 19),
         CameraKind::video},
        {"a Matroska date of zero",
         QByteArray("\x1a\x45\xdf\xa3\x80\x18\x53\x80\x67\x90\x15\x49\xa9\x66\x8b\x44\x61\x88"
                    "\0\0\0\0\0\0\0\0", 26),
         CameraKind::video},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name serves as the file name and has no extension, so the kind passed along
        // says how the file is to be read.
        const QString path = dir.file(QString::fromLatin1(c.name), c.bytes);
        // Cut-off data, sizes beyond the end of the file and dates of zero must all end in no
        // value, not in a made-up time.
        EXPECT_FALSE(CaptureTimes::readTaken(QFile::encodeName(path), c.kind));
    }
}

} // namespace
} // namespace norvo
