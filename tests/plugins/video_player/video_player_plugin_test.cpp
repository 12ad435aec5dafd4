/*
 * Takes the video player service through its work on real clips: the fixture fetches the factory
 * from the service registry and makes one player and one clip, and the tests open, play, seek and
 * loop. Opening is a coroutine awaited through runSync; what follows is polled with waitUntil,
 * which keeps the event loop turning while the player works. SetUp leaves the player unopened, so
 * a test opens what it plays.
 */
#include <chrono>
#include <memory>
#include <set>

#include <QTransform>

#include <gtest/gtest.h>

#include <norvo/services/video_player.h>

#include "plugins/plugin_test_support.h"
#include "support/run_sync.h"
#include "support/test_dir.h"
#include "video_player_plugin.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

class VideoPlayerPluginTest : public test::PluginTest
{
protected:
    void SetUp() override
    {
        test::registerPlugin(NorvoVideoPlayerPluginRegisterWithRegistrar, "video_player");
        factory = ServiceRegistry::instance().get<VideoPlayerFactory>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use factory and
        // player without checking them.
        ASSERT_NE(factory, nullptr);
        player = factory->create();
        ASSERT_NE(player, nullptr);
        clip = test::makeClip(dir.path(QStringLiteral("clip.mp4")));
    }

    void TearDown() override
    {
        // The player goes before the base class tears down, and before the folder holding its clip
        // is removed with the fixture.
        player.reset();
        PluginTest::TearDown();
    }

    test::TestDir dir;
    QString clip;
    VideoPlayerFactory* factory = nullptr;
    std::unique_ptr<VideoPlayer> player;
};

TEST_F(VideoPlayerPluginTest, DeliversFramesOfTheVideoWhilePlayingToTheEnd)
{
    int frames = 0;
    player->addFrameListener([&] { ++frames; });

    ASSERT_TRUE(test::runSync(player->open(clip), 15s)) << player->errorText().toStdString();
    EXPECT_NEAR(static_cast<double>(player->durationMs()), 1000.0, 100.0);

    player->setVolume(0);
    player->play();
    ASSERT_TRUE(test::waitUntil([&] { return player->isCompleted(); }, 10s));
    EXPECT_GE(frames, 3);
    EXPECT_EQ(player->videoSize(), QSize(64, 48));

    const QImage frame = player->currentFrame();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), QSize(64, 48));
    // The test pattern is colourful: a blank or garbled frame is not.
    std::set<QRgb> colours;
    // Every fourth pixel of the middle row: 16 samples for a width of 64. Forcing the alpha bits
    // on keeps pixels that differ only in alpha from counting as separate colours.
    for (int x = 0; x < frame.width(); x += 4)
        colours.insert(frame.pixel(x, frame.height() / 2) | 0xff000000);
    EXPECT_GE(colours.size(), 4u);
}

TEST_F(VideoPlayerPluginTest, FramesComeTurnedByTheDisplayMatrixButNotByARotateTag)
{
    struct Case
    {
        const char* file;
        test::TurnKept kept;
        // What the painter still has to turn, clockwise.
        int leftToPainter;
    };
    const Case cases[] = {{"matrix.mp4", test::TurnKept::displayMatrix, 0},
                          {"tag.mkv", test::TurnKept::rotateTag, 90}};
    for (const Case& turn : cases) {
        SCOPED_TRACE(turn.file);
        const QString clip =
            test::makeTurnedClip(dir.path(QString::fromLatin1(turn.file)), turn.kept, 90);
        std::unique_ptr<VideoPlayer> turned = factory->create();
        ASSERT_TRUE(test::runSync(turned->open(clip), 15s)) << turned->errorText().toStdString();
        turned->setVolume(0);
        turned->play();
        ASSERT_TRUE(test::waitUntil([&] { return !turned->currentFrame().isNull(); }, 10s));

        const QImage frame = turned->currentFrame();
        const QSize coded(test::kUprightHeight, test::kUprightWidth);
        // The coded picture lies on its side, its width being the upright height. With 0 left to
        // the painter the frame must arrive already transposed; with 90 it keeps the coded size,
        // and the rotation below stands it up.
        EXPECT_EQ(frame.size(), turn.leftToPainter ? coded : coded.transposed());
        EXPECT_EQ(turned->videoSize(), frame.size());
        EXPECT_TRUE(
            test::standsUpright(frame.transformed(QTransform().rotate(turn.leftToPainter))));
    }
}

TEST_F(VideoPlayerPluginTest, SeeksAndLoops)
{
    ASSERT_TRUE(test::runSync(player->open(clip), 15s)) << player->errorText().toStdString();
    player->setVolume(0);
    player->seek(500);
    ASSERT_TRUE(test::waitUntil([&] { return player->positionMs() >= 450; }, 5s))
        << player->positionMs();

    player->setLooping(true);
    bool nearEnd = false;
    bool wrapped = false;
    player->addListener([&] {
        const qint64 position = player->positionMs();
        // A low position counts only after a high one: 720 and then 40 sets wrapped, while 40
        // alone does not.
        if (position >= 700)
            nearEnd = true;
        else if (nearEnd && position < 400)
            wrapped = true;
    });
    player->play();
    ASSERT_TRUE(test::waitUntil([&] { return wrapped; }, 10s));
    EXPECT_FALSE(player->isCompleted());
    EXPECT_FALSE(player->currentFrame().isNull());
}

TEST_F(VideoPlayerPluginTest, PlayersAreIndependentAndReleasableWhileLoading)
{
    std::unique_ptr<VideoPlayer> second = factory->create();
    auto loading = second->open(clip);
    // The owner goes away before the file is loaded: the open reports
    // failure instead of touching the released player.
    second.reset();
    // The task must finish with false: runSync throws if it ends in an exception or misses the
    // deadline, and that fails the test too.
    EXPECT_FALSE(test::runSync(std::move(loading), 15s));

    ASSERT_TRUE(test::runSync(player->open(clip), 15s)) << player->errorText().toStdString();
    EXPECT_TRUE(player->isReady());
}

} // namespace
} // namespace norvo
