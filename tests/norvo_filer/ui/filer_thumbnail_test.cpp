#include "norvo_filer/ui/filer_thumbnail.h"

#include <QSignalSpy>

#include "filer_fixture.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

class FilerThumbnailTest : public test::FilerFixture
{
protected:
    void SetUp() override
    {
        FilerFixture::SetUp();
        test::makePicture(dir.path(QStringLiteral("red.png")), 200, 150, QColor(220, 30, 30));
        test::makePicture(dir.path(QStringLiteral("blue.jpg")), 200, 150, QColor(30, 30, 220));
        dir.file(QStringLiteral("broken.jpg"), QByteArray("not a picture at all"));
        counting = std::make_unique<test::GatedLibrary>(dir.path());
    }

    QColor fill() const { return ThemeController::current().scheme.surfaceContainerHighest; }

    std::unique_ptr<test::GatedLibrary> counting;
};

TEST_F(FilerThumbnailTest, FillsTheAreaWhileWaitingThenCoversItWithThePicture)
{
    const LibraryItem red = itemOf(QStringLiteral("red.png"));
    counting->holdThumbnail(red.id);
    FilerThumbnail thumbnail(red, *counting, 384);
    thumbnail.resize(120, 120);

    EXPECT_FALSE(thumbnail.isLoaded());
    EXPECT_EQ(test::colourAt(&thumbnail, {60, 60}), fill());
    EXPECT_EQ(test::colourAt(&thumbnail, {2, 2}), fill());

    counting->releaseThumbnail(red.id);
    ASSERT_TRUE(test::waitUntil([&] { return thumbnail.isLoaded(); }, 10s));
    EXPECT_FALSE(thumbnail.isBroken());
    EXPECT_EQ(counting->sizes, QList<int>{384});
    // Covering a square with a 4:3 picture: every corner is the picture.
    for (const QPoint at :
         {QPoint(1, 1), QPoint(118, 1), QPoint(1, 118), QPoint(118, 118), QPoint(60, 60)})
        EXPECT_TRUE(test::near(test::colourAt(&thumbnail, at), QColor(220, 30, 30)))
            << at.x() << "," << at.y();
}

TEST_F(FilerThumbnailTest, ShowsTheBrokenPictureIconWhenTheLibraryHasNoPicture)
{
    FilerThumbnail thumbnail(itemOf(QStringLiteral("broken.jpg")), *counting, 256);
    thumbnail.resize(96, 96);

    ASSERT_TRUE(test::waitUntil([&] { return thumbnail.isLoaded(); }, 10s));
    EXPECT_TRUE(thumbnail.isBroken());
    EXPECT_TRUE(thumbnail.picture().isNull());

    const QImage shown = thumbnail.grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 2), fill());
    // The icon stands in the middle, in another colour than the fill.
    int iconPixels = 0;
    for (int y = 32; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            iconPixels += shown.pixelColor(x, y) != fill() ? 1 : 0;
    EXPECT_GT(iconPixels, 20);
}

TEST_F(FilerThumbnailTest, AsksAgainOnlyForAnotherItemAndKeepsThePictureUntilTheNewOneIsDecoded)
{
    const LibraryItem red = itemOf(QStringLiteral("red.png"));
    const LibraryItem blue = itemOf(QStringLiteral("blue.jpg"));
    FilerThumbnail thumbnail(red, *counting, 384);
    thumbnail.resize(80, 60);
    ASSERT_TRUE(test::waitUntil([&] { return thumbnail.isLoaded(); }, 10s));

    // The same id with other details (as after a move to another album).
    LibraryItem moved = red;
    moved.place = QStringLiteral("Elsewhere");
    thumbnail.setItem(moved);
    EXPECT_EQ(thumbnail.item().place, QStringLiteral("Elsewhere"));
    EXPECT_TRUE(thumbnail.isLoaded());
    EXPECT_EQ(counting->asked, QStringList{red.id});

    counting->holdThumbnail(blue.id);
    thumbnail.setItem(blue);
    EXPECT_EQ(counting->asked, (QStringList{red.id, blue.id}));
    // Until the blue one arrives, the red one stays on screen.
    EXPECT_FALSE(thumbnail.isLoaded());
    EXPECT_TRUE(test::near(test::colourAt(&thumbnail, {40, 30}), QColor(220, 30, 30)));

    counting->releaseThumbnail(blue.id);
    ASSERT_TRUE(test::waitUntil([&] { return thumbnail.isLoaded(); }, 10s));
    EXPECT_TRUE(test::near(test::colourAt(&thumbnail, {40, 30}), QColor(30, 30, 220)));
}

TEST_F(FilerThumbnailTest, AnAnswerForAnItemShownEarlierIsDropped)
{
    const LibraryItem red = itemOf(QStringLiteral("red.png"));
    const LibraryItem blue = itemOf(QStringLiteral("blue.jpg"));
    counting->holdThumbnail(red.id);
    FilerThumbnail thumbnail(red, *counting, 384);
    thumbnail.resize(80, 60);
    QSignalSpy loaded(&thumbnail, &FilerThumbnail::loaded);
    // Switched before the first answer came: only the second may show.
    thumbnail.setItem(blue);
    ASSERT_TRUE(test::waitUntil([&] { return thumbnail.isLoaded(); }, 10s));
    EXPECT_TRUE(test::near(test::colourAt(&thumbnail, {40, 30}), QColor(30, 30, 220)));

    // The red answer comes last, and is dropped.
    counting->releaseThumbnail(red.id);
    ASSERT_TRUE(test::waitUntil([&] { return counting->answered == 2; }, 10s));
    // Whatever the late answer could have set going (a decode off the UI
    // thread, then its result here) has run its course.
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(test::near(test::colourAt(&thumbnail, {40, 30}), QColor(30, 30, 220)));
}

TEST_F(FilerThumbnailTest, AVideoTurnedByItsFileStandsUpright)
{
    // ffmpeg turns the first by itself; the second only by being told.
    const struct
    {
        const char* file;
        test::TurnKept kept;
    } cases[] = {{"matrix.mp4", test::TurnKept::displayMatrix},
                 {"tag.mkv", test::TurnKept::rotateTag}};
    for (const auto& turn : cases) {
        SCOPED_TRACE(turn.file);
        test::makeTurnedClip(dir.path(QString::fromLatin1(turn.file)), turn.kept, 90);
        FilerThumbnail thumbnail(itemOf(QString::fromLatin1(turn.file)), *library, 1024);
        thumbnail.resize(120, 120);
        ASSERT_TRUE(test::waitUntil([&] { return thumbnail.isLoaded(); }, 20s));
        EXPECT_TRUE(test::standsUpright(thumbnail.picture()));
    }
}

} // namespace
} // namespace norvo
