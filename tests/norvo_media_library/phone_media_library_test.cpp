/*
 * Tests the phone library away from a phone by giving it a fake component that counts its calls
 * and answers with recognisable text. Requests for phone ids pass through the library's cache to a
 * handle lookup and then to the thumbnail or file call, and the counters show which of these steps
 * really ran. File ids take another path, where real pictures and clips are read from disk without
 * a lookup. The first few tests cover the plain base library, the installation on a desktop and
 * the phone library without a component.
 */
#include <chrono>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include "norvo_media_library/media_fixtures.h"
#include "norvo_media_library/desktop_media_library.h"
#include "norvo_media_library/phone_media_library.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

// The phone's photo library cannot run here: this one knows a few assets,
// answers after a short delay like a real one, and counts what it is asked.
class FakePhoneComponent : public PhotoLibraryComponent
{
public:
    // Kept apart from the component because the library takes ownership of that. The test holds
    // the counters and must keep them alive as long as the library.
    struct Counts
    {
        int lookups = 0;
        int thumbnails = 0;
        int files = 0;
    };

    FakePhoneComponent(Counts* counts, std::chrono::milliseconds delay)
        : m_counts(counts), m_delay(delay)
    {
    }

    QCoro::Task<std::optional<Handle>> assetFromIdentifier(QString identifier) override
    {
        // Counted before the wait, so requests that overlap are each seen even while none has been
        // answered.
        ++m_counts->lookups;
        // With a delay of zero the timer is skipped and the answer comes without suspending.
        if (m_delay > 0ms)
            co_await QCoro::sleepFor(m_delay);
        // The identifier arrives without its "ios:" prefix: the item "ios:known1" is looked up as
        // "known1" and gets the handle "handle-known1". Names that do not start with "known" stand
        // for assets the phone no longer has.
        if (identifier.startsWith(QLatin1String("known")))
            co_return QStringLiteral("handle-") + identifier;
        co_return std::nullopt;
    }

    QCoro::Task<std::optional<QByteArray>> thumbnailData(Handle asset, int width,
                                                         int height) override
    {
        ++m_counts->thumbnails;
        if (m_delay > 0ms)
            co_await QCoro::sleepFor(m_delay);
        // Text instead of an image, so a test can read which handle and size got here, for example
        // "handle-known1 256x256". The numbers are filled in before the handle is joined on, so a
        // percent sign in the handle would do no harm.
        co_return QString(asset % QStringLiteral(" %1x%2").arg(width).arg(height)).toUtf8();
    }

    QCoro::Task<std::optional<QString>> fileOf(Handle asset) override
    {
        ++m_counts->files;
        co_return QStringLiteral("/phone/") + asset;
    }

private:
    Counts* m_counts;
    std::chrono::milliseconds m_delay;
};

LibraryItem phoneItem(const QString& asset, CameraKind kind = CameraKind::image)
{
    LibraryItem item;
    // The prefix is what sends an item to the phone component instead of the file system.
    item.id = QStringLiteral("ios:") + asset;
    item.givenName = asset + QStringLiteral(".jpg");
    item.kind = kind;
    return item;
}

LibraryItem fileItem(const QString& path, CameraKind kind = CameraKind::image)
{
    LibraryItem item;
    // The id is built by the library's own function, so these tests do not depend on how a path is
    // written into it.
    item.id = MediaLibrary::fileIdOf(path);
    item.kind = kind;
    return item;
}

QImage decoded(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The reader opens the buffer itself. Bytes that are not an image give a null image, whose
    // size fails the checks.
    return reader.read();
}

class PhoneMediaLibraryTest : public ::testing::Test
{
protected:
    // Declared before the library, which holds a pointer to it through the component, and so
    // destroyed after it.
    FakePhoneComponent::Counts counts;
    // A real library answers later, which is what lets requests overlap.
    PhoneMediaLibrary library{std::make_unique<FakePhoneComponent>(&counts, 10ms)};
};

TEST(MediaLibraryTest, PlainLibraryHasNothingAndDoesNothing)
{
    // The base class answers with empty values and does not throw, so callers need no special case
    // when no real library is set.
    MediaLibrary plain;
    const LibraryItem item = phoneItem(QStringLiteral("known1"));
    EXPECT_TRUE(test::runSync(plain.everything()).isEmpty());
    EXPECT_FALSE(test::runSync(plain.thumbnail(item, 256)).has_value());
    EXPECT_FALSE(test::runSync(plain.file(item)).has_value());
    EXPECT_EQ(test::runSync(plain.moveTo({item}, QStringLiteral("album"))), 0);
    EXPECT_TRUE(test::runSync(plain.deleteItems({item})).isEmpty());
    EXPECT_FALSE(test::runSync(plain.ask()));
    EXPECT_FALSE(test::runSync(plain.canDeleteWithoutAsking()));
    EXPECT_FALSE(plain.needsAccess());
}

TEST(MediaLibraryTest, InstallPutsOneDesktopLibraryInPlaceHoweverOftenItRuns)
{
    // Starts without an instance, whatever an earlier test may have left, so that the first
    // install has something to do.
    MediaLibrary::setInstance(nullptr);
    NorvoMediaLibrary::install();
    MediaLibrary* first = &MediaLibrary::instance();
    NorvoMediaLibrary::install();
    EXPECT_EQ(&MediaLibrary::instance(), first);
    // A desktop is never a phone: its library is the user's own folders.
    EXPECT_EQ(first, &DesktopMediaLibrary::instance());
    MediaLibrary::setInstance(nullptr);
}

TEST(MediaLibraryTest, DesktopPhoneLibraryListsMovesAndDeletesNothing)
{
    PhoneMediaLibrary& phone = PhoneMediaLibrary::instance();
    const LibraryItem item = phoneItem(QStringLiteral("known1"));
    EXPECT_TRUE(test::runSync(phone.everything()).isEmpty());
    EXPECT_EQ(test::runSync(phone.moveTo({item}, QStringLiteral("album"))), 0);
    EXPECT_TRUE(test::runSync(phone.deleteItems({item})).isEmpty());
    EXPECT_FALSE(test::runSync(phone.ask()));
    EXPECT_FALSE(test::runSync(phone.canDeleteWithoutAsking()));
    EXPECT_FALSE(phone.needsAccess());
    // No phone component here: phone ids find nothing.
    EXPECT_FALSE(test::runSync(phone.thumbnail(item, 256)).has_value());
    EXPECT_FALSE(test::runSync(phone.file(item)).has_value());
}

TEST_F(PhoneMediaLibraryTest, SoundHasNoThumbnailAndNeverReachesTheComponentOrCache)
{
    // The kind is checked before anything else: the id is one the component knows, yet not even a
    // lookup happens.
    EXPECT_FALSE(test::runSync(library.thumbnail(phoneItem(QStringLiteral("known1"), CameraKind::audio), 256)).has_value());
    EXPECT_EQ(counts.lookups, 0);
    EXPECT_EQ(counts.thumbnails, 0);
    EXPECT_TRUE(library.cachedThumbnails().isEmpty());
}

TEST_F(PhoneMediaLibraryTest, TwoRequestsForOneKeyShareOneMaking)
{
    const LibraryItem item = phoneItem(QStringLiteral("known1"));
    // A task starts running when it is called. The first request is waiting on the fake's delay
    // when the second comes in, so the second has to join it; awaiting them one after the other
    // would only test the cache.
    auto first = library.thumbnail(item, 256);
    auto second = library.thumbnail(item, 256);
    const auto a = test::runSync(std::move(first));
    const auto b = test::runSync(std::move(second));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(*a, QByteArray("handle-known1 256x256"));
    EXPECT_EQ(b, a);
    EXPECT_EQ(counts.thumbnails, 1);
    // Later requests come from the cache.
    EXPECT_EQ(test::runSync(library.thumbnail(item, 256)), a);
    EXPECT_EQ(counts.thumbnails, 1);
    // One lookup covers all three requests, the joined one and the cached one included.
    EXPECT_EQ(counts.lookups, 1);
}

TEST_F(PhoneMediaLibraryTest, EachSizeIsItsOwnEntry)
{
    const LibraryItem item = phoneItem(QStringLiteral("known1"));
    EXPECT_EQ(test::runSync(library.thumbnail(item, 256)), QByteArray("handle-known1 256x256"));
    EXPECT_EQ(test::runSync(library.thumbnail(item, 1024)), QByteArray("handle-known1 1024x1024"));
    // A key is the id, an at sign and the asked size, listed from the least to the most recently
    // used.
    EXPECT_EQ(library.cachedThumbnails(),
              (QStringList{QStringLiteral("ios:known1@256"), QStringLiteral("ios:known1@1024")}));
    EXPECT_EQ(counts.thumbnails, 2);
    // The handle was looked up once and kept.
    EXPECT_EQ(counts.lookups, 1);
}

TEST(PhoneMediaLibraryCacheTest, KeepsTheFourHundredMostRecentlyUsed)
{
    FakePhoneComponent::Counts counts;
    // No delay here: a lookup and a thumbnail at 10 ms each would add about 8 seconds over 400
    // items.
    PhoneMediaLibrary library{std::make_unique<FakePhoneComponent>(&counts, 0ms)};
    auto ask = [&](int n) {
        return test::runSync(library.thumbnail(phoneItem(QStringLiteral("known%1").arg(n)), 256));
    };
    for (int n = 0; n < 400; ++n)
        ASSERT_TRUE(ask(n).has_value());
    EXPECT_EQ(library.cachedThumbnails().size(), 400);
    // Using the oldest makes it the newest; the next new one pushes out
    // the least recently used instead (number 1).
    ask(0);
    // The repeated request was a hit, so nothing new was made. The order is now 1, 2 and so on to
    // 399, then 0.
    ASSERT_EQ(counts.thumbnails, 400);
    // Entry 401 exceeds the limit, so number 1 is dropped. That leaves 2 as the oldest and 400 as
    // the newest.
    ask(400);
    const QStringList keys = library.cachedThumbnails();
    EXPECT_EQ(keys.size(), 400);
    EXPECT_TRUE(keys.contains(QStringLiteral("ios:known0@256")));
    EXPECT_FALSE(keys.contains(QStringLiteral("ios:known1@256")));
    EXPECT_EQ(keys.first(), QStringLiteral("ios:known2@256"));
    EXPECT_EQ(keys.last(), QStringLiteral("ios:known400@256"));
    // The dropped one is made again when asked for.
    ask(1);
    // 400 for filling the cache, one for number 400 and one for making number 1 again.
    EXPECT_EQ(counts.thumbnails, 402);
}

TEST_F(PhoneMediaLibraryTest, UnknownPhoneIdGivesNothingAndIsAskedAgainNextTime)
{
    const LibraryItem item = phoneItem(QStringLiteral("gone"));
    EXPECT_FALSE(test::runSync(library.thumbnail(item, 256)).has_value());
    EXPECT_FALSE(test::runSync(library.file(item)).has_value());
    EXPECT_FALSE(test::runSync(library.thumbnail(item, 256)).has_value());
    // Three requests make three lookups, because a missing handle is not remembered. An asset that
    // turns up later can then still be found.
    EXPECT_EQ(counts.lookups, 3);
    EXPECT_EQ(counts.thumbnails, 0);
    EXPECT_EQ(counts.files, 0);
    EXPECT_TRUE(library.cachedThumbnails().isEmpty());
}

TEST_F(PhoneMediaLibraryTest, PhoneItemFileComesFromTheComponent)
{
    // The id "ios:known7" becomes the handle "handle-known7", and the fake puts "/phone/" in front
    // of it.
    EXPECT_EQ(test::runSync(library.file(phoneItem(QStringLiteral("known7")))),
              std::optional<QString>(QStringLiteral("/phone/handle-known7")));
    EXPECT_EQ(counts.files, 1);
}

TEST_F(PhoneMediaLibraryTest, FileIdGivesItsPathOnlyWhileAFileIsThere)
{
    test::TestDir dir;
    // The space and the umlaut must survive the way into the id and back out of it.
    const QString photo = dir.file(QStringLiteral("a b/ü.jpg"), "x");
    const QString folder = dir.folder(QStringLiteral("album"));
    struct Case
    {
        QString path;
        bool found;
    } cases[] = {{photo, true}, {dir.path(QStringLiteral("missing.jpg")), false}, {folder, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto file = test::runSync(library.file(fileItem(c.path)));
        EXPECT_EQ(file, c.found ? std::optional<QString>(c.path) : std::nullopt);
    }
    QFile::remove(photo);
    // The same id gave a path a moment ago, so the file's presence has to be checked on each
    // request.
    EXPECT_FALSE(test::runSync(library.file(fileItem(photo))).has_value());
    EXPECT_EQ(counts.lookups, 0);
}

TEST_F(PhoneMediaLibraryTest, FilePicturesAreDecodedAtTheAskedSize)
{
    test::TestDir dir;
    struct Case
    {
        // The longer side is brought down to the asked size and the other follows: 800x600 at 256
        // gives 600 * 256 / 800 = 192, and 300x900 at 384 gives 300 * 384 / 900 = 128. The 100x50
        // picture is already small enough and is not enlarged.
        QString name;
        QSize picture;
        int size;
        QSize expected;
        bool transparent;
    } cases[] = {
        {QStringLiteral("wide.jpg"), {800, 600}, 256, {256, 192}, false},
        {QStringLiteral("tall.png"), {300, 900}, 384, {128, 384}, false},
        {QStringLiteral("small.png"), {100, 50}, 256, {100, 50}, false},
        {QStringLiteral("clear.png"), {512, 512}, 256, {256, 256}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = test::makePicture(dir.path(c.name), c.picture.width(),
                                               c.picture.height(), QColor(20, 160, 60),
                                               c.transparent);
        const auto bytes = test::runSync(library.thumbnail(fileItem(path), c.size));
        ASSERT_TRUE(bytes.has_value());
        const QImage image = decoded(*bytes);
        EXPECT_EQ(image.size(), c.expected);
        // Works both ways: transparency must survive the scaling, and an opaque PNG must not gain
        // an alpha channel.
        EXPECT_EQ(image.hasAlphaChannel(), c.transparent);
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        // JPEG is lossy, so the colour is compared with some tolerance, in the middle and away
        // from the edges.
        EXPECT_NEAR(middle.green(), 160, 12);
        EXPECT_NEAR(middle.red(), 20, 12);
    }
}

TEST_F(PhoneMediaLibraryTest, FileVideoThumbnailIsAFrameOfTheClip)
{
    test::TestDir dir;
    const QString clip = test::makeClip(dir.path(QStringLiteral("clip.mp4")), 320, 240);
    const auto bytes = test::runSync(library.thumbnail(fileItem(clip, CameraKind::video), 64), 30s);
    ASSERT_TRUE(bytes.has_value());
    const QImage image = decoded(*bytes);
    // 320x240 at 64 is a scale of one fifth, which gives 64x48.
    EXPECT_EQ(image.size(), QSize(64, 48));
    // ffmpeg's test pattern is colourful, not a blank frame.
    EXPECT_GT(qGray(image.pixel(4, 4)) + qGray(image.pixel(60, 4)), 0);
    // A clip smaller than the asked size is not enlarged.
    const QString little = test::makeClip(dir.path(QStringLiteral("little.mp4")), 32, 24);
    const auto small = test::runSync(library.thumbnail(fileItem(little, CameraKind::video), 256), 30s);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(decoded(*small).size(), QSize(32, 24));
}

TEST_F(PhoneMediaLibraryTest, UnreadableFileIsLoggedAndTriedAgainOnceRepaired)
{
    test::TestDir dir;
    const QString path = dir.file(QStringLiteral("broken.jpg"), "not a picture at all");
    const LibraryItem item = fileItem(path);
    // Installed before the first request so that its log line is caught.
    test::LogCapture log;
    EXPECT_FALSE(test::runSync(library.thumbnail(item, 256)).has_value());
    EXPECT_EQ(log.startingWith(QStringLiteral("media library thumbnail: ")).size(), 1);
    EXPECT_FALSE(test::runSync(library.thumbnail(fileItem(dir.path(QStringLiteral("none.jpg"))), 256)).has_value());
    // Neither the unreadable nor the missing file leaves an entry. A remembered failure would hide
    // the repair below.
    EXPECT_TRUE(library.cachedThumbnails().isEmpty());

    // Overwrites the broken file at the same path, so the same item and the same cache key are
    // asked for again.
    test::makePicture(path, 40, 30);
    const auto bytes = test::runSync(library.thumbnail(item, 256));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(decoded(*bytes).size(), QSize(40, 30));
}

} // namespace
} // namespace norvo
