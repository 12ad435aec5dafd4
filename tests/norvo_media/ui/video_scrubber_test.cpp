/*
 * Tests the video scrubber against a fake player whose fields are set by hand. Towards the
 * scrubber, a test sets the fields and calls changed(), which runs the listeners; the other way,
 * mouse events on the track end in seek(), which is recorded but does not move the position.
 * make() builds and shows the widget and has to run before the helpers that look inside it. The
 * drag test also replaces the clock, so the time between two seeks is exact.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "norvo/services/media_player.h"
#include "norvo_media/ui/inline_video.h"
#include "norvo_media/ui/video_scrubber.h"
#include "norvo_ui/theme/theme_controller.h"
#include "pixels_near.h"
#include "platform/clock.h"
#include "support/run_sync.h"

namespace norvo::test {
namespace {

/** @brief A player whose state the test sets; it remembers every seek and when it came. */
class FakePlayer : public MediaPlayer
{
public:
    struct Seek
    {
        qint64 ms;
        // Taken from Clock, so under an override these are the test's own times.
        QDateTime at;
    };

    bool ready = true;
    bool playing = false;
    // Zero is a length not yet known, so a test that leaves it gets the moving bar.
    qint64 duration = 0;
    qint64 position = 0;
    std::vector<Seek> seeks;

    // Setting a field tells nobody; a test calls this afterwards to let the scrubber see the new
    // state.
    void changed()
    {
        // The loop runs over a copy, so a listener may add or remove listeners without breaking
        // the iteration.
        const auto listeners = m_listeners;
        for (const auto& [id, listener] : listeners)
            listener();
    }

    QCoro::Task<bool> open(QString) override { co_return true; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void stop() override { playing = false; }
    void seek(qint64 ms) override { seeks.push_back({ms, Clock::now()}); }
    void setVolume(double) override {}
    void setLooping(bool) override {}
    bool isReady() const override { return ready; }
    bool isPlaying() const override { return playing; }
    bool isCompleted() const override { return false; }
    bool isLooping() const override { return false; }
    double volume() const override { return 0; }
    qint64 durationMs() const override { return duration; }
    qint64 positionMs() const override { return position; }
    QString errorText() const override { return {}; }
    ListenerId addListener(Listener listener) override
    {
        // The counter is raised first, so ids start at 1 and are not used again after a removal; a
        // late removal cannot hit a newer listener.
        m_listeners[++m_next] = std::move(listener);
        return m_next;
    }
    void removeListener(ListenerId id) override { m_listeners.erase(id); }

    std::size_t listenerCount() const { return m_listeners.size(); }

private:
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_next = 0;
};

const QColor kRed = QColor::fromRgb(0xFFF44336);

class VideoScrubberTest : public testing::Test
{
protected:
    // Player fields that should count from the start are set before this call. Waiting for the
    // window to be exposed comes before any check of visibility or pixels.
    void make(bool light = false)
    {
        scrubber = std::make_unique<VideoScrubber>(&player, light);
        scrubber->resize(400, 80);
        scrubber->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scrubber.get()));
    }

    QWidget* part(const char* name) const
    {
        return scrubber->findChild<QWidget*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const
    {
        auto* label = scrubber->findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label gives a text no clock shows, so the comparison fails instead of the test
        // crashing.
        return label ? label->text() : QStringLiteral("(none)");
    }
    // The track's x for a share of its length: the ends keep room for the thumb's halo.
    QPoint at(double share) const
    {
        // On a track 400 wide, share 0 would give x 16, share 0.5 x 200 and share 1 x 384.
        QWidget* track = part("scrubberTrack");
        const int left = 16;
        const int right = track->width() - 16;
        return QPoint(int(std::lround(left + share * (right - left))), track->height() / 2);
    }
    // The milliseconds a pointer at `x` stands for on a track over `total`.
    double valueAt(int x, double total) const
    {
        // The inverse of at(): on a track 400 wide the span is 368, so x 200 over 60'000 gives
        // 30'000. Points in the end margins clamp to 0 or to the total.
        const double span = part("scrubberTrack")->width() - 32;
        return std::clamp((x - 16) / span, 0.0, 1.0) * total;
    }

    // Declared before the scrubber and so destroyed after it: the scrubber still has a living
    // player to take its listener from.
    FakePlayer player;
    std::unique_ptr<VideoScrubber> scrubber;
};

TEST_F(VideoScrubberTest, AnUnbelievableLengthShowsTheRedBarInsteadOfTheSlider)
{
    const struct
    {
        qint64 duration;
        bool bar;
    } cases[] = {
        {0, true},           // not yet known to the player
        {86'400'000, true},  // a live or broken stream
        {250'000'000, true},
        {60'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        player.duration = c.duration;
        make();
        EXPECT_EQ(part("scrubberMovingBar")->isVisible(), c.bar);
        EXPECT_EQ(part("scrubberTrack")->isVisible(), !c.bar);
        EXPECT_EQ(part("scrubberTime")->isVisible(), !c.bar);
        // Without this, the next make() would build the new scrubber while the old one still
        // listens to the same player.
        scrubber.reset();
    }
}

TEST_F(VideoScrubberTest, TheRedBarMovesOnlyWhileTheVideoPlays)
{
    // The duration is still 0, so the bar takes the slider's place. It is visible while paused,
    // but without any red.
    make();
    QWidget* bar = part("scrubberMovingBar");
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(pixelsNear(bar->grab().toImage(), kRed), 0);

    player.playing = true;
    player.changed();
    const QImage first = bar->grab().toImage();
    EXPECT_GT(pixelsNear(first, kRed), 0);
    // It moves on by itself, with no change of the player.
    EXPECT_TRUE(waitUntil([&] { return bar->grab().toImage() != first; }));

    player.playing = false;
    player.changed();
    EXPECT_EQ(pixelsNear(bar->grab().toImage(), kRed), 0);
    // A bar that still moved would differ in the second grab, taken after events have been
    // handled.
    const QImage still = bar->grab().toImage();
    ASSERT_TRUE(handlePosted());
    EXPECT_EQ(bar->grab().toImage(), still);
}

TEST_F(VideoScrubberTest, TimesFollowThePlayerAndAPositionPastTheLengthStretchesTheSlider)
{
    const struct
    {
        bool ready;
        qint64 duration, position;
        const char *time, *length;
        bool enabled;
    } cases[] = {
        {true, 10'000, 5'000, "0:05", "0:10", true},
        {true, 10'000, 12'500, "0:12", "0:12", true},
        {true, 75LL * 60'000, 61'000, "1:01", "75:00", true},
        // Not ready: nothing to seek in yet.
        {false, 0, 0, "0:00", "0:00", false},
    };
    // One scrubber serves all the cases, so changes from one state to the next are covered too.
    make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        player.ready = c.ready;
        player.duration = c.duration;
        player.position = c.position;
        player.changed();
        EXPECT_EQ(text("scrubberTime"), QString::fromLatin1(c.time));
        EXPECT_EQ(text("scrubberLength"), QString::fromLatin1(c.length));
        EXPECT_EQ(part("scrubberTrack")->isEnabled(), c.enabled);
    }
    // Dropped at the far end of the stretched slider: the position itself.
    player.ready = true;
    player.duration = 10'000;
    player.position = 12'500;
    player.changed();
    QWidget* track = part("scrubberTrack");
    // The press may cause a seek of its own, so the drop is looked for at the back of the list.
    QTest::mousePress(track, Qt::LeftButton, {}, at(0.5));
    QTest::mouseRelease(track, Qt::LeftButton, {}, at(1));
    ASSERT_FALSE(player.seeks.empty());
    EXPECT_EQ(player.seeks.back().ms, 12'500);
}

TEST_F(VideoScrubberTest, AQuickDragSeeksAtMostEvery150MsAndOnceMoreWhereItDrops)
{
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    // Captured by reference: each later change of now is at once the time that Clock reports.
    Clock::Override clock([&now] { return now; });
    player.duration = 60'000;
    make();
    QWidget* track = part("scrubberTrack");

    QTest::mousePress(track, Qt::LeftButton, {}, at(0));
    // Forty movements 20 ms apart across the whole bar.
    for (int step = 1; step <= 40; ++step) {
        now = now.addMSecs(20);
        // The last move stops at 0.9 of the length, so the drop at 0.95 is a place no move has
        // sent. The expected time is worked out from the pixel, because at() rounds to whole ones.
        const QPoint to = at(step / 40.0 * 0.9);
        QTest::mouseMove(track, to);
        // The time follows the thumb while dragging, not the player.
        EXPECT_EQ(text("scrubberTime"), videoClock(std::llround(valueAt(to.x(), 60'000))));
    }
    // With moves every 20 ms, the first gap above 150 is 160. Moves at 160, 320, 480, 640 and 800
    // ms can seek, which with the press makes six at most.
    const std::size_t during = player.seeks.size();
    // Only 5 ms after the last move, so the drop falls inside the 150 ms limit and must seek all
    // the same.
    now = now.addMSecs(5);
    QTest::mouseRelease(track, Qt::LeftButton, {}, at(0.95));

    // 800 ms of dragging: the press, then one seek each time more than
    // 150 ms have passed since the last.
    EXPECT_GE(during, 5u);
    EXPECT_LE(during, 6u);
    for (std::size_t i = 1; i < during; ++i)
        EXPECT_GT(player.seeks[i - 1].at.msecsTo(player.seeks[i].at), 150);
    // The drop always seeks, however soon after the last one.
    ASSERT_EQ(player.seeks.size(), during + 1);
    EXPECT_EQ(player.seeks.back().ms, std::llround(valueAt(at(0.95).x(), 60'000)));
    EXPECT_LE(player.seeks[during - 1].at.msecsTo(player.seeks.back().at), 150);
    // After the drop the time is the player's again.
    player.position = 1'000;
    player.changed();
    EXPECT_EQ(text("scrubberTime"), QStringLiteral("0:01"));
}

TEST_F(VideoScrubberTest, LightTakesTheThemeAndTheBlackPageLookIsRedAndWhite)
{
    // Half of the length puts the thumb in the middle of the track, with the active part to its
    // left.
    player.duration = 10'000;
    player.position = 5'000;
    const struct
    {
        bool light;
        QColor active, thumb;
    } cases[] = {
        {true, ThemeController::current().scheme.primary, ThemeController::current().scheme.primary},
        {false, kRed, Qt::white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.light);
        make(c.light);
        const QImage track = part("scrubberTrack")->grab().toImage();
        // The strip holds 60 by 2 = 120 pixels, of which over 100 must match, and starts at x 20,
        // past the margin of 16. The thumb's square holds 64, of which over 40 must match.
        const int y = track.height() / 2;
        // Left of the thumb the active track, the thumb at the middle.
        EXPECT_GT(pixelsNear(track.copy(20, y - 1, 60, 2), c.active), 100);
        EXPECT_GT(pixelsNear(track.copy(track.width() / 2 - 4, y - 4, 8, 8), c.thumb), 40);
        auto* time = scrubber->findChild<QLabel*>(QStringLiteral("scrubberTime"));
        const QColor ink = c.light ? ThemeController::current().scheme.onSurface : QColor(Qt::white);
        // Small letters are mostly blended edges, so only a few pixels come near the full ink.
        EXPECT_GT(pixelsNear(time->grab().toImage(), ink), 5);
        scrubber.reset();
    }
    // Each scrubber must take off its listener when it is destroyed; one left behind would be
    // called by changed() after its owner is gone.
    EXPECT_EQ(player.listenerCount(), 0u);
}

} // namespace
} // namespace norvo::test
