/*
 * Drives the video control with small clips written to a temporary folder, from loading through
 * playing, muting and seeking to failure and destruction. Most tests build a shown control with
 * make() and then wait on conditions, because loading and playing go on while the event loop
 * turns. Where a test must see what the control does to its player, watchPlayers() first swaps the
 * registered factory for one whose players pass calls on to real ones and note their lifetime and
 * seeks in a shared record. Value-parameterised suites cover the time text, files that cannot be
 * played and clips turned by their file.
 */
#include "norvo_filer/ui/filer_video.h"

#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <norvo/services/video_player.h>

#include "filer_fixture.h"
#include "norvo_filer/ui/filer_thumbnail.h"
#include "norvo_filer/ui/private/filer_video_parts.h"
#include "support/animation_clock.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

struct TimeCase
{
    // Becomes the last part of the test's name, so it has to be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    qint64 ms;
    const char* text;

    // GoogleTest finds this by argument-dependent lookup and prints the milliseconds instead of
    // the raw bytes of the struct.
    friend void PrintTo(const TimeCase& value, std::ostream* out) { *out << value.ms; }
};

class FilerVideoTimeTest : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(FilerVideoTimeTest, WritesMinutesAndSecondsAndHoursFromOneHourOn)
{
    EXPECT_EQ(FilerVideo::fmt(GetParam().ms), QString::fromLatin1(GetParam().text));
}

// The hour field is not padded but the fields after it are: 3'725'000 ms is 3725 s, which is 1 h,
// 2 min and 5 s, so 1:02:05. The pair 3'599'999 and 3'600'000 stands on either side of the change
// from two fields to three.
INSTANTIATE_TEST_SUITE_P(Cases, FilerVideoTimeTest,
                         ::testing::Values(TimeCase{"MinutesAndSeconds", 75'000, "01:15"},
                                           TimeCase{"HoursMinutesAndSeconds", 3'725'000, "1:02:05"},
                                           // Whole seconds only: 59.9 s is still 59.
                                           TimeCase{"APartSecondIsDropped", 59'900, "00:59"},
                                           TimeCase{"NoMinutesPastTheHour", 3'605'000, "1:00:05"},
                                           TimeCase{"Nothing", 0, "00:00"},
                                           TimeCase{"UnderASecond", 999, "00:00"},
                                           TimeCase{"JustUnderAnHour", 3'599'999, "59:59"},
                                           TimeCase{"AnHourExactly", 3'600'000, "1:00:00"},
                                           TimeCase{"TenHours", 36'000'000, "10:00:00"}),
                         [](const ::testing::TestParamInfo<TimeCase>& info) {
                             // The expected text cannot serve as the name: GoogleTest does not
                             // allow its colons.
                             return std::string(info.param.name);
                         });

/**
 * A factory over the real player plug-in that keeps track of the players it
 * made: whether each is still alive, and a hook run when one starts loading.
 */
class WatchedPlayers : public VideoPlayerFactory
{
public:
    // Shared by the factory, its players and the test, so a player that is destroyed late still
    // has a record to count down in, and the test can read it after the control is gone.
    struct Watch
    {
        int alive = 0;
        // Only goes up. Together with alive it tells a player that came and went (1 made, 0 alive)
        // from one that was not made yet (0 and 0).
        int made = 0;
        // Runs inside the control's call to open(), before the real player begins to load; empty
        // means nothing is run.
        std::function<void()> onOpen;
        // Positions in milliseconds, in the order in which they were asked for.
        QList<qint64> seeks;
    };

    // The real factory is held by reference only and must outlive this one; the watch is shared.
    WatchedPlayers(VideoPlayerFactory& real, std::shared_ptr<Watch> watch)
        : m_real(real), m_watch(std::move(watch))
    {
    }

    std::unique_ptr<VideoPlayer> create() override
    {
        return std::make_unique<Player>(m_real.create(), m_watch);
    }

private:
    // Passes calls on to a real player, so that playing is genuine, and adds its own notes for
    // construction, destruction, open and seek.
    class Player : public VideoPlayer
    {
    public:
        Player(std::unique_ptr<VideoPlayer> real, std::shared_ptr<Watch> watch)
            : m_real(std::move(real)), m_watch(std::move(watch))
        {
            ++m_watch->alive;
            ++m_watch->made;
        }
        ~Player() override { --m_watch->alive; }

        // Not a coroutine itself: the hook runs at once in the caller's stack and the real
        // player's task is handed back as it is. A hook that destroyed the control right here
        // would pull it away from under its own running code.
        QCoro::Task<bool> open(QString path) override
        {
            if (m_watch->onOpen)
                m_watch->onOpen();
            return m_real->open(std::move(path));
        }
        void play() override { m_real->play(); }
        void pause() override { m_real->pause(); }
        void stop() override { m_real->stop(); }
        void seek(qint64 ms) override
        {
            // Noted as it was asked for, so the test does not depend on where the real player ends
            // up.
            m_watch->seeks.append(ms);
            m_real->seek(ms);
        }
        void setVolume(double v) override { m_real->setVolume(v); }
        void setLooping(bool l) override { m_real->setLooping(l); }
        bool isReady() const override { return m_real->isReady(); }
        bool isPlaying() const override { return m_real->isPlaying(); }
        bool isCompleted() const override { return m_real->isCompleted(); }
        bool isLooping() const override { return m_real->isLooping(); }
        double volume() const override { return m_real->volume(); }
        qint64 durationMs() const override { return m_real->durationMs(); }
        qint64 positionMs() const override { return m_real->positionMs(); }
        QString errorText() const override { return m_real->errorText(); }
        ListenerId addListener(Listener l) override { return m_real->addListener(std::move(l)); }
        void removeListener(ListenerId id) override { m_real->removeListener(id); }
        QImage currentFrame() const override { return m_real->currentFrame(); }
        QSize videoSize() const override { return m_real->videoSize(); }
        ListenerId addFrameListener(Listener l) override
        {
            return m_real->addFrameListener(std::move(l));
        }
        void removeFrameListener(ListenerId id) override { m_real->removeFrameListener(id); }

    private:
        std::unique_ptr<VideoPlayer> m_real;
        std::shared_ptr<Watch> m_watch;
    };

    VideoPlayerFactory& m_real;
    std::shared_ptr<Watch> m_watch;
};

class FilerVideoTest : public test::FilerFixture
{
protected:
    void SetUp() override
    {
        FilerFixture::SetUp();
        // Four seconds long: the duration text 00:04 and the lower bound of 3500 ms in the drag
        // test rest on this.
        test::makeClip(dir.path(QStringLiteral("clip.mp4")), 160, 120, 4.0);
        dir.file(QStringLiteral("broken.mp4"), QByteArray("these bytes are no video"));
        test::makeClip(dir.path(QStringLiteral("gone.mp4")), 64, 48, 0.5);
        // The item is taken while the file is there and the file removed afterwards, which leaves
        // a valid item that points at nothing.
        gone = itemOf(QStringLiteral("gone.mp4"));
        QFile::remove(dir.path(QStringLiteral("gone.mp4")));
    }

    std::unique_ptr<FilerVideo> make(const LibraryItem& item,
                                     FilerVideo::Fit fit = FilerVideo::Fit::contain)
    {
        auto* placeholder = new FilerThumbnail(item, *library, 1024);
        auto video = std::make_unique<FilerVideo>(item, *library, placeholder, fit);
        // A landscape area of 4:3, the shape of clip.mp4. The turned clips are portrait, so they
        // leave room at the sides when contained and are cut above and below when covering.
        video->resize(480, 360);
        video->show();
        return video;
    }

    // Puts a watching factory over a second real one in the registry; the
    // real one is the test's, so it outlives the registry's entries.
    std::shared_ptr<WatchedPlayers::Watch> watchPlayers()
    {
        // Filled in by hand to take the host's part in the plug-in's registration. The plug-in
        // calls add_service, which stores the service and its release function in realFactory.
        NorvoPluginRegistrar registrar{};
        registrar.abi_version = NORVO_PLUGIN_ABI_VERSION;
        registrar.plugin_name = "video_player";
        registrar.engine_data = &realFactory;
        // A plain C function pointer, so the lambda may not capture anything; the place to store
        // the service travels through engine_data instead.
        registrar.add_service = [](NorvoPluginRegistrar* self, const char*, void* service,
                                   void (*release)(void*)) {
            auto* held = static_cast<HeldFactory*>(self->engine_data);
            held->service = service;
            held->release = release;
        };
        // Has to come before the factory is put in the registry: realFactory.service is null until
        // the plug-in has registered, and the next step dereferences it.
        NorvoVideoPlayerPluginRegisterWithRegistrar(&registrar);
        auto watch = std::make_shared<WatchedPlayers::Watch>();
        ServiceRegistry::instance().put<VideoPlayerFactory>(std::make_unique<WatchedPlayers>(
            *static_cast<VideoPlayerFactory*>(realFactory.service), watch));
        return watch;
    }

    // The control has no player while it is still being set up or after a failure, so the pointer
    // is checked first.
    static bool ready(const FilerVideo& video)
    {
        return video.player() && video.player()->isReady();
    }

    // Owns the service the plug-in handed over and gives it back through the plug-in's own release
    // function, because the type behind the void pointer is not known here.
    struct HeldFactory
    {
        void* service = nullptr;
        void (*release)(void*) = nullptr;
        ~HeldFactory()
        {
            // Null in tests that did not call watchPlayers().
            if (release)
                release(service);
        }
    };

    LibraryItem gone;
    HeldFactory realFactory;
};

// Time is moved by hand through the animation clock, so the halfway values do not depend on the
// speed of the machine. The layer rests at 0, 0.08 under the pointer and 0.12 while pressed.
TEST(FilerRoundButton, ItsHoverAndPressLayersFadeOverTwoHundredMilliseconds)
{
    test::AnimationClock clock;
    filer_video::RoundButton button(QStringLiteral("volume_off"), QStringLiteral("Sound on"), 40);
    button.show();
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QApplication::sendEvent(&button, &enter);
    ASSERT_TRUE(test::waitUntil([&] { return clock.isRunning(); }));
    clock.moveOn(100ms);
    // Halfway, only the bounds are checked, which leaves the easing curve free to change.
    EXPECT_GT(button.layer(), 0.0);
    EXPECT_LT(button.layer(), 0.08);
    clock.moveOn(100ms);
    EXPECT_DOUBLE_EQ(button.layer(), 0.08);

    // Pressed, the layer deepens from where it stands; let go, it falls back.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(test::handlePosted()); // a started animation joins the clock an event later
    clock.moveOn(100ms);
    EXPECT_GT(button.layer(), 0.08);
    EXPECT_LT(button.layer(), 0.12);
    clock.moveOn(100ms);
    EXPECT_DOUBLE_EQ(button.layer(), 0.12);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 20));
    // The release and the leave both arrive before the clock moves again, so a single 200 ms has
    // to take the layer from 0.12 down to 0 without a stop at the hover value.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    ASSERT_TRUE(test::handlePosted());
    clock.moveOn(200ms);
    EXPECT_DOUBLE_EQ(button.layer(), 0.0);
}

// Follows one control through its whole normal life: placeholder, ready player, first frame, then
// the two buttons. Being ready, playing and showing a frame are waited for separately because they
// do not come at the same moment.
TEST_F(FilerVideoTest, StartsMutedAndLoopingAndTheMuteButtonOffersSound)
{
    auto video = make(itemOf(QStringLiteral("clip.mp4")));
    // Loading: the placeholder with a spinner, no controls yet.
    EXPECT_TRUE(video->placeholder()->isVisible());
    EXPECT_FALSE(video->muteButton()->isVisible());

    ASSERT_TRUE(test::waitUntil([&] { return ready(*video); }, 20s));
    VideoPlayer* player = video->player();
    EXPECT_EQ(player->volume(), 0.0);
    EXPECT_TRUE(player->isLooping());
    // The player says it plays a moment before its listeners hear of it:
    // the button follows then.
    const auto showsPlaying = [&](bool playing) {
        return player->isPlaying() == playing &&
               video->playButton()->toolTip() ==
                   (playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    };
    ASSERT_TRUE(test::waitUntil([&] { return showsPlaying(true); }, 5s));
    EXPECT_TRUE(video->muteButton()->isVisible());
    EXPECT_EQ(video->muteButton()->toolTip(), QStringLiteral("Sound on"));
    EXPECT_EQ(video->durationText(), QStringLiteral("00:04"));
    // Once a frame is there it replaces the placeholder.
    ASSERT_TRUE(test::waitUntil([&] { return !video->placeholder()->isVisible(); }, 10s));
    EXPECT_FALSE(player->currentFrame().isNull());

    // The button's text names what a press would do, not the present state: Sound on while the
    // volume is 0, Mute while it is 1.
    QTest::mouseClick(video->muteButton(), Qt::LeftButton);
    EXPECT_EQ(player->volume(), 1.0);
    EXPECT_EQ(video->muteButton()->toolTip(), QStringLiteral("Mute"));
    QTest::mouseClick(video->muteButton(), Qt::LeftButton);
    EXPECT_EQ(player->volume(), 0.0);
    EXPECT_EQ(video->muteButton()->toolTip(), QStringLiteral("Sound on"));

    QTest::mouseClick(video->playButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return showsPlaying(false); }, 5s));
    QTest::mouseClick(video->playButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return showsPlaying(true); }, 5s));
}

TEST_F(FilerVideoTest, DraggingTheSeekBarPausesFollowsTheThumbAndLettingGoSeeksAndPlays)
{
    auto watch = watchPlayers();
    auto video = make(itemOf(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(test::waitUntil([&] { return ready(*video); }, 20s));
    VideoPlayer* player = video->player();
    const qint64 duration = player->durationMs();
    // Keeps half the length well away from the start, so that the middle of the bar cannot be
    // mistaken for its left end.
    ASSERT_GT(duration, 3500);
    // Paused first: letting go of the bar plays all the same.
    QTest::mouseClick(video->playButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !player->isPlaying(); }, 5s));

    QWidget* slider = video->seekBar()->findChild<QWidget*>(QStringLiteral("seekSlider"));
    ASSERT_NE(slider, nullptr);
    const int y = slider->height() / 2;
    // The left end is the start and the middle is half the length, however
    // far the track stops short of the ends.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(0, y));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(video->positionText(), QStringLiteral("00:00"));

    // Built by hand because a drag is a move with no button of its own but with the left one held:
    // the first button argument is none, the second is left.
    QMouseEvent move(QEvent::MouseMove, QPointF(slider->width() / 2.0, y),
                     slider->mapToGlobal(QPointF(slider->width() / 2.0, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &move);
    // For a duration of exactly 4000 ms the middle is 2000 ms, which reads 00:02.
    EXPECT_EQ(video->positionText(), FilerVideo::fmt(std::llround(0.5 * duration)));
    EXPECT_FALSE(player->isPlaying());

    // Whatever was sought during the press and the drag is forgotten, so the one seek expected
    // below is that of letting go.
    watch->seeks.clear();
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
    // Where it was let go, not where playing has got to since: that depends
    // on how quick the machine is.
    ASSERT_EQ(watch->seeks.size(), 1);
    // Two per cent is 80 ms of a 4000 ms clip. Some room is needed because the release lands on a
    // whole pixel, while the exact middle may lie between two.
    EXPECT_NEAR(double(watch->seeks.first()), 0.5 * double(duration), 0.02 * double(duration));
    ASSERT_TRUE(test::waitUntil([&] { return player->isPlaying(); }, 5s));
    EXPECT_EQ(video->playButton()->toolTip(), QStringLiteral("Pause"));
}

struct Unplayable
{
    const char* name;
    const char* file;

    friend void PrintTo(const Unplayable& value, std::ostream* out) { *out << value.name; }
};

// Takes WithParamInterface and not TestWithParam, which would bring in a second ::testing::Test
// base beside the fixture's.
class FilerVideoUnplayableTest : public FilerVideoTest,
                                 public ::testing::WithParamInterface<Unplayable>
{
};

TEST_P(FilerVideoUnplayableTest, KeepsThePlaceholderWithTheCameraOffIconAndNoControls)
{
    // The removed file has to use the item kept by SetUp; the broken one is still in the folder
    // and can be looked up.
    const LibraryItem item = QString::fromLatin1(GetParam().file) == QStringLiteral("gone.mp4")
                                 ? gone
                                 : itemOf(QString::fromLatin1(GetParam().file));
    auto video = make(item);

    ASSERT_TRUE(test::waitUntil([&] { return video->hasFailed(); }, 20s));
    EXPECT_EQ(video->player(), nullptr);
    EXPECT_TRUE(video->placeholder()->isVisible());
    auto* icon = video->findChild<QLabel*>(QStringLiteral("videoFailedIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    // A widget's geometry is in its parent's coordinates, so this comparison holds for an icon
    // placed directly in the control.
    EXPECT_EQ(icon->geometry().center(), video->rect().center());
    EXPECT_FALSE(video->muteButton()->isVisible());
    EXPECT_FALSE(video->playButton()->isVisible());
    EXPECT_FALSE(video->seekBar()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, FilerVideoUnplayableTest,
                         ::testing::Values(Unplayable{"fileGone", "gone.mp4"},
                                           Unplayable{"notAVideo", "broken.mp4"}),
                         [](const ::testing::TestParamInfo<Unplayable>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FilerVideoTest, APlayerThatBecomesReadyAfterTheControlWentIsReleasedAtOnce)
{
    auto watch = watchPlayers();

    // Declared before the hook that refers to it, and still empty while make() runs. The timer
    // fires in a later turn of the event loop, when the control has been assigned and can be
    // reset.
    std::unique_ptr<FilerVideo> video;
    // The control goes while its player loads the file (on the next turn
    // of the event loop: the player is opened from inside the control's start).
    watch->onOpen = [&] { QTimer::singleShot(0, [&] { video.reset(); }); };
    video = make(itemOf(QStringLiteral("clip.mp4")));

    // The control must have been made and then gone: an empty pointer alone would also be true
    // before the assignment, and a count of 1 alone while the control is alive.
    ASSERT_TRUE(test::waitUntil([&] { return watch->made == 1 && !video; }, 20s));
    ASSERT_TRUE(test::waitUntil([&] { return watch->alive == 0; }, 20s));
}

// The counterpart of the test above for a player that has finished loading: here the count is
// checked right after the reset, with no turn of the event loop in between.
TEST_F(FilerVideoTest, ThePlayerGoesWithTheControl)
{
    auto watch = watchPlayers();

    auto video = make(itemOf(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(test::waitUntil([&] { return ready(*video); }, 20s));
    EXPECT_EQ(watch->alive, 1);
    video.reset();
    EXPECT_EQ(watch->alive, 0);
}

struct TurnedVideo
{
    const char* name;
    const char* file;
    // How the clip records its turn, as a display matrix or as a rotate tag; both have to lead to
    // the same upright picture.
    test::TurnKept kept;
    FilerVideo::Fit fit;

    friend void PrintTo(const TurnedVideo& value, std::ostream* out) { *out << value.name; }
};

class FilerVideoTurnTest : public FilerVideoTest, public ::testing::WithParamInterface<TurnedVideo>
{
};

TEST_P(FilerVideoTurnTest, APortraitClipTurnedByItsFilePlaysUpright)
{
    const TurnedVideo& turn = GetParam();
    test::makeTurnedClip(dir.path(QString::fromLatin1(turn.file)), turn.kept, 90);
    auto video = make(itemOf(QString::fromLatin1(turn.file)), turn.fit);
    // Until the placeholder is hidden a grab would show the still picture and say nothing about
    // the frames of the player.
    ASSERT_TRUE(test::waitUntil([&] { return !video->placeholder()->isVisible(); }, 20s));

    if (turn.fit == FilerVideo::Fit::contain) {
        // The seek bar lies over the lowest tenth.
        EXPECT_TRUE(test::standsUpright(
            test::containedIn(video.get(), QSizeF(test::kUprightWidth, test::kUprightHeight)),
            0.8));
        return;
    }
    // Covering a landscape area, a portrait picture shows its middle band:
    // red above blue from edge to edge (lying down it would be side by side).
    const QImage shown = video->grab().toImage();
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    // At 480 x 360 these are columns 48 and 432, looked at in rows 72 and 270. Both rows keep
    // clear of the seek bar in the lowest tenth, which begins at row 324.
    for (const double x : {0.1, 0.9}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(
            test::near(shown.pixelColor(int(x * shown.width()), shown.height() / 5), red, 70));
        EXPECT_TRUE(
            test::near(shown.pixelColor(int(x * shown.width()), shown.height() * 3 / 4), blue, 70));
    }
}

// Each way of keeping the turn is paired with each fit, since the turn changes which side of the
// picture limits its scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilerVideoTurnTest,
    ::testing::Values(TurnedVideo{"matrixWholeInside", "matrix.mp4", test::TurnKept::displayMatrix,
                                  FilerVideo::Fit::contain},
                      TurnedVideo{"matrixCovering", "matrix.mp4", test::TurnKept::displayMatrix,
                                  FilerVideo::Fit::cover},
                      TurnedVideo{"tagWholeInside", "tag.mkv", test::TurnKept::rotateTag,
                                  FilerVideo::Fit::contain},
                      TurnedVideo{"tagCovering", "tag.mkv", test::TurnKept::rotateTag,
                                  FilerVideo::Fit::cover}),
    [](const ::testing::TestParamInfo<TurnedVideo>& info) { return std::string(info.param.name); });

} // namespace
} // namespace norvo
