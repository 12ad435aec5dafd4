/*
 * Plays a short generated tone through the player that the registered plugin's factory creates.
 * Opening, seeking and playback finish later, so the tests wait with a time limit for a state to
 * be reached, and use listeners to see what happens in between. Each test gets a new player, which
 * is released before the plugin fixture is torn down.
 */
#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include <norvo/services/audio_player.h>

#include "audio_player_plugin.h"
#include "plugins/plugin_test_support.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

class AudioPlayerPluginTest : public test::PluginTest
{
protected:
    void SetUp() override
    {
        test::registerPlugin(NorvoAudioPlayerPluginRegisterWithRegistrar, "audio_player");
        auto* factory = ServiceRegistry::instance().get<AudioPlayerFactory>();
        ASSERT_NE(factory, nullptr);
        player = factory->create();
        ASSERT_NE(player, nullptr);
        tone = test::makeTone(dir.path(QStringLiteral("tone.m4a")));
    }

    void TearDown() override
    {
        // The player came from the plugin, so it is let go first, while everything set up by the
        // base class is still there.
        player.reset();
        PluginTest::TearDown();
    }

    test::TestDir dir;
    QString tone;
    std::unique_ptr<AudioPlayer> player;
};

TEST_F(AudioPlayerPluginTest, OpensAFileAndPlaysItToTheEnd)
{
    int changes = 0;
    player->addListener([&] { ++changes; });

    ASSERT_TRUE(test::runSync(player->open(tone), 15s)) << player->errorText().toStdString();
    EXPECT_TRUE(player->isReady());
    // The tone lasts about one second; encoding may shift the exact length a little, hence the 100
    // ms either way.
    EXPECT_NEAR(static_cast<double>(player->durationMs()), 1000.0, 100.0);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->errorText().isEmpty());

    player->setVolume(0.25);
    EXPECT_NEAR(player->volume(), 0.25, 1e-6);
    // Volumes above the range are brought down to its top, so 7 reads back as 1.0.
    player->setVolume(7);
    EXPECT_NEAR(player->volume(), 1.0, 1e-6);

    player->play();
    ASSERT_TRUE(test::waitUntil([&] { return player->isPlaying(); }, 5s));
    ASSERT_TRUE(test::waitUntil([&] { return player->isCompleted(); }, 10s));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_GT(changes, 2);
}

TEST_F(AudioPlayerPluginTest, PlaysFromASeekPosition)
{
    ASSERT_TRUE(test::runSync(player->open(tone), 15s)) << player->errorText().toStdString();
    player->seek(700);
    // The seek may land slightly before the 700 ms asked for, so 50 ms of slack is allowed here
    // and in the check at the end.
    ASSERT_TRUE(test::waitUntil([&] { return player->positionMs() >= 650; }, 5s))
        << player->positionMs();

    // Starts at the highest value so that the first position heard during playback replaces it.
    qint64 lowest = std::numeric_limits<qint64>::max();
    player->addListener([&] {
        if (player->isPlaying())
            lowest = std::min(lowest, player->positionMs());
    });
    player->play();
    ASSERT_TRUE(test::waitUntil([&] { return player->isCompleted(); }, 10s));
    // Playback never went back before the seek position.
    EXPECT_GE(lowest, 650);
}

TEST_F(AudioPlayerPluginTest, LoopingStartsAgainInsteadOfEnding)
{
    ASSERT_TRUE(test::runSync(player->open(tone), 15s)) << player->errorText().toStdString();
    player->setLooping(true);
    EXPECT_TRUE(player->isLooping());

    bool nearEnd = false;
    bool wrapped = false;
    // A wrap is a position below 500 after one of at least 700. The gap keeps small steps back
    // from counting: 720 then 30 is a wrap, 720 then 690 is not.
    player->addListener([&] {
        const qint64 position = player->positionMs();
        if (position >= 700)
            nearEnd = true;
        else if (nearEnd && position < 500)
            wrapped = true;
    });
    player->play();
    ASSERT_TRUE(test::waitUntil([&] { return wrapped; }, 10s));
    EXPECT_FALSE(player->isCompleted());
    // Waited for instead of read once, so a brief pause at the restart does not fail the test.
    EXPECT_TRUE(test::waitUntil([&] { return player->isPlaying(); }, 5s));
    player->pause();
    EXPECT_TRUE(test::waitUntil([&] { return !player->isPlaying(); }, 5s));
}

TEST_F(AudioPlayerPluginTest, FilesThatCannotBePlayedFailToOpen)
{
    EXPECT_FALSE(test::runSync(player->open(dir.path(QStringLiteral("gone.m4a"))), 15s));
    EXPECT_FALSE(player->errorText().isEmpty());

    // The name promises audio but the bytes are plain text, so the contents have to decide.
    const QString text = dir.file(QStringLiteral("words.m4a"), QByteArray(4096, 'x'));
    EXPECT_FALSE(test::runSync(player->open(text), 15s));
    EXPECT_FALSE(player->isReady());
    EXPECT_FALSE(player->errorText().isEmpty());
}

TEST_F(AudioPlayerPluginTest, ReleasingThePlayerFromItsOwnListenerIsSafe)
{
    ASSERT_TRUE(test::runSync(player->open(tone), 15s)) << player->errorText().toStdString();
    player->addListener([&] {
        // reset() empties the pointer before it deletes the player, and the lambda sees that
        // through its reference, so a further call stops at the first check.
        if (player && player->positionMs() > 200)
            player.reset();
    });
    player->play();
    EXPECT_TRUE(test::waitUntil([&] { return player == nullptr; }, 10s));
}

} // namespace
} // namespace norvo
