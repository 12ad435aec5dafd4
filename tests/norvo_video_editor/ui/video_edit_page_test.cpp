/*
 * Drives the video edit page with real mouse and key events and checks three things against each
 * other: the edit held in memory, the draft on disk, and the command lines the runner was given. A
 * case saves a draft first if it needs one, because the page takes its choices from it on opening.
 * It then opens the page, makes its gestures and ends with Done or back, after which outcome()
 * holds the made file, the source or nothing. The helpers below wait for the navigator's top route
 * between steps, since dialogs and sheets open over the page and have to be gone before the next
 * tap.
 */
#include "norvo_video_editor/ui/video_edit_page.h"

#include <algorithm>
#include <utility>

#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <norvo/services/video_player.h>

#include "editor_fixture.h"
#include "norvo_ui/bars/norvo_bar_confirm.h"
#include "norvo_video_editor/ui/private/edit_controls.h"
#include "norvo_video_editor/ui/private/edit_panel.h"
#include "norvo_video_editor/ui/private/video_crop_page.h"

namespace norvo::test {
namespace {

using video_edit::CropOverlay;
using video_edit::EditPanel;
using video_edit::RangeSlider;

// Finds the first visible button whose text is exactly the label, line breaks included, so
// "Right\n(90°)" is not found by "Right". Gives null when there is none, which is why
// answerShapeDialog waits on this before it clicks.
QAbstractButton* buttonLabelled(QWidget* inside, const QString& label)
{
    for (QAbstractButton* button : inside->findChildren<QAbstractButton*>()) {
        if (button->text() == label && button->isVisible())
            return button;
    }
    return nullptr;
}

class VideoEditPageTest : public EditorTest
{
protected:
    // A timeout is recorded as a failure but does not end the case, and the route on top is handed
    // back all the same. It may then be null or of another kind, so callers assert on what they
    // need before using it.
    Route* waitForTop(Route::Kind kind)
    {
        EXPECT_TRUE(waitUntil([&] { return m_navigator->top() && m_navigator->top()->kind() == kind; }));
        return m_navigator->top();
    }

    // Opens a shape dialog with its tool and taps one of its answers.
    void answerShapeDialog(VideoEditPage* page, QAbstractButton* tool, const QString& answer)
    {
        QTest::mouseClick(tool, Qt::LeftButton);
        Route* dialog = waitForTop(Route::Kind::dialog);
        ASSERT_TRUE(dialog && dialog->widget());
        // The route can be on top before its buttons are visible, and a click needs a visible
        // button to land on.
        ASSERT_TRUE(waitUntil([&] { return buttonLabelled(dialog->widget(), answer); }));
        QTest::mouseClick(buttonLabelled(dialog->widget(), answer), Qt::LeftButton);
        // The answer counts as given once the page is on top again; a gesture sent sooner would
        // meet the dialog.
        ASSERT_TRUE(waitUntil([&] { return m_navigator->top()->widget() == page; }));
        handlePosted();
    }

    // A failed assertion in here ends this helper and not the case that called it, so a Done that
    // was disabled shows up again as a missing outcome or signal.
    void tapDone(VideoEditPage* page)
    {
        QPushButton* done = page->doneButton()->button();
        ASSERT_TRUE(done->isEnabled());
        QTest::mouseClick(done, Qt::LeftButton);
    }

    // Drags a thumb of the range slider from one time to another with real mouse events.
    void dragRange(RangeSlider* slider, double fromMs, double toMs, qint64 lengthMs)
    {
        // Turns a time into an x on the slider, whose track starts and ends 24 pixels inside the
        // widget. With a width of 448 and a length of 2000 ms, 600 ms lands at 24 + 400 * 0.3 =
        // 144.
        const auto xOf = [&](double ms) {
            const double side = 24;
            return int(std::round(side + (slider->width() - 2 * side) * ms / double(lengthMs)));
        };
        // The thumbs are gripped on a row measured from the lower edge, so a change to the
        // slider's layout has to be followed here.
        const int y = slider->height() - 18;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(xOf(fromMs), y));
        // A stop halfway gives the slider a path to follow instead of one jump, and both positions
        // pass through its limits.
        QTest::mouseMove(slider, QPoint(xOf((fromMs + toMs) / 2), y));
        QTest::mouseMove(slider, QPoint(xOf(toMs), y));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(xOf(toMs), y));
    }
};

// A draft whose values equal the untouched state must count as no change: Done hands back the
// source path itself, starts no run and leaves no draft behind.
TEST_F(VideoEditPageTest, DoneWithoutChangesGivesTheSourceAndClearsTheDraft)
{
    // A draft that holds nothing but the clean state.
    saveDraft(QJsonObject{{QStringLiteral("start"), 0}, {QStringLiteral("mirror"), QStringLiteral("none")}});
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("editFailure"))->isVisible(), false);
    tapDone(page);
    EXPECT_EQ(outcome(), source());
    EXPECT_TRUE(m_runner->runs.isEmpty());
    // The draft may still be on disk when the outcome arrives, so its removal is waited for.
    EXPECT_TRUE(waitUntil([&] { return !draft().has_value(); }));
}

// A turn changes the pixels but not the times, so one filter run is enough and no cut follows it.
TEST_F(VideoEditPageTest, RotationAloneIsOneFilterRunWhoseFileIsTheResult)
{
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    answerShapeDialog(page, page->panel()->turnTool(), QStringLiteral("Right\n(90°)"));
    EXPECT_EQ(page->panel()->turnTool()->label(), QStringLiteral("Rotate: Right"));
    // The choice is kept as soon as it is made.
    EXPECT_TRUE(draftHolds(QStringLiteral("turns"), 1));

    tapDone(page);
    const std::optional<QString> made = outcome();
    ASSERT_TRUE(made);
    ASSERT_EQ(m_runner->runs.size(), 1);
    EXPECT_TRUE(m_runner->runs[0].contains(QStringLiteral("-vf")));
    // The output path is the last argument of a run; the cases below rely on this too when they
    // look for a run's file.
    EXPECT_EQ(m_runner->runs[0].last(), *made);
    // The source is 160 by 90, and a quarter turn swaps the sides.
    EXPECT_EQ(frameOf(*made, 0.5, dir() + QStringLiteral("/f.png")).size(), QSize(90, 160));
    EXPECT_FALSE(draft().has_value());
}

// Two runs in a fixed order: the first filters the full length, the second cuts its file. The file
// between them must not outlive Done.
TEST_F(VideoEditPageTest, MirrorAndTrimFilterTheWholeVideoThenCutTheFilteredFileAndDeleteIt)
{
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    answerShapeDialog(page, page->panel()->mirrorTool(), QStringLiteral("Selfie\n(left to right)"));
    EXPECT_EQ(page->panel()->mirrorTool()->label(), QStringLiteral("Mirror: Selfie"));
    // One drag is several moves but a single release, and the signal has to follow the release.
    QSignalSpy released(page->panel(), &EditPanel::rangeReleased);
    dragRange(page->panel()->rangeSlider(), 0, 600, page->lengthMs());
    EXPECT_EQ(released.count(), 1);
    // The thumb lands on whole pixels, so the start is only bounded here. The exact value is read
    // back from the edit to compare it with the draft.
    EXPECT_GT(page->edit().start, 400);
    const double start = page->edit().start;
    EXPECT_TRUE(draftHolds(QStringLiteral("start"), start));

    tapDone(page);
    const std::optional<QString> made = outcome();
    ASSERT_TRUE(made);
    ASSERT_EQ(m_runner->runs.size(), 2);
    const QString filtered = m_runner->runs[0].last();
    EXPECT_TRUE(m_runner->runs[0].contains(QStringLiteral("hflip,format=yuv420p")));
    // No seek in the filter run shows that the range is left to the cut.
    EXPECT_FALSE(m_runner->runs[0].contains(QStringLiteral("-ss")));
    // The cut reads the filtered file and copies the streams.
    EXPECT_TRUE(m_runner->runs[1].contains(filtered));
    EXPECT_TRUE(m_runner->runs[1].contains(QStringLiteral("copy")));
    EXPECT_EQ(m_runner->runs[1].last(), *made);
    // Only the file between the runs goes; the result has to stay.
    EXPECT_FALSE(QFile::exists(filtered));
    EXPECT_TRUE(QFile::exists(*made));
}

// The range keeps at least 500 ms between its ends. A move that would bring them closer is
// dropped, not clamped or pushed on to the other end.
TEST_F(VideoEditPageTest, RangeEndsCloserThanHalfASecondDoNothing)
{
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    RangeSlider* slider = page->panel()->rangeSlider();
    dragRange(slider, double(page->lengthMs()), 1000, page->lengthMs());
    const double end = page->edit().end;
    // The tolerance covers the rounding of the drag to whole pixels.
    EXPECT_NEAR(end, 1000, 60);
    // Now towards the start, past the half second: the end stays where it was.
    dragRange(slider, end, 200, page->lengthMs());
    // With the start at 0 and the end near 1000, the halfway move aims at about 600 and keeps the
    // gap, while the last one aims at 200 and is refused. The end may rest at either accepted
    // place, so it is checked against the bound and not against a time.
    EXPECT_GE(page->edit().end - page->edit().start, 500);
    EXPECT_GE(page->edit().end, 500);
    const QString shown = page->findChild<QLabel*>(QStringLiteral("trimTimes"))->text();
    // The label is compared with the edit's own times, so it cannot go on showing the refused
    // position.
    EXPECT_EQ(shown, editClock(page->edit().start) + QStringLiteral(" – ") + editClock(page->edit().end));
}

// A crop belongs to the picture as it is turned. Choosing the turn already in force must leave it
// alone, and a different one must drop it from the edit, the tool's label and the draft.
TEST_F(VideoEditPageTest, ANewRotationRemovesTheCropAndTheSameOneKeepsIt)
{
    saveDraft(QJsonObject{{QStringLiteral("turns"), 1},
                          {QStringLiteral("crop"), QJsonArray{0.1, 0.1, 0.5, 0.5}}});
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->edit().shape.crop);
    EXPECT_EQ(page->panel()->cropTool()->label(), QStringLiteral("Crop: change"));

    // Right is one quarter turn, the value the draft already holds, so nothing changes and the
    // crop stays.
    answerShapeDialog(page, page->panel()->turnTool(), QStringLiteral("Right\n(90°)"));
    EXPECT_TRUE(page->edit().shape.crop);
    answerShapeDialog(page, page->panel()->turnTool(), QStringLiteral("Upside down\n(180°)"));
    EXPECT_FALSE(page->edit().shape.crop);
    EXPECT_EQ(page->panel()->cropTool()->label(), QStringLiteral("Crop"));
    EXPECT_EQ(page->panel()->turnTool()->label(), QStringLiteral("Rotate: 180°"));
    // The key has to be gone from the draft, or the old crop would come back on the next opening.
    EXPECT_TRUE(draftLacks(QStringLiteral("crop")));
}

// Makes one choice of several kinds (mirror, song, crop, range, mute), leaves with Escape and
// compares the whole edit of a new page with the one left behind. A choice that is not written to
// or read from the draft breaks that single comparison.
TEST_F(VideoEditPageTest, BackKeepsTheDraftAndOpeningAgainRestoresEveryChoice)
{
    const QString song = dir() + QStringLiteral("/tune.m4a");
    ASSERT_TRUE(QFile::copy(EditorMedia::get().song, song));
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    answerShapeDialog(page, page->panel()->mirrorTool(), QStringLiteral("Vertical\n(top to bottom)"));
    // The selector's answer has to be in place before the tap that asks for it.
    m_selector->answer = song;
    QTest::mouseClick(page->panel()->songTool(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->edit().song.has_value(); }));
    EXPECT_EQ(page->panel()->songTool()->label(), QStringLiteral("Change song"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("songName"))->text(), QStringLiteral("tune.m4a"));
    // Audio files are offered first, and any file is still allowed.
    ASSERT_TRUE(m_selector->asked);
    ASSERT_EQ(m_selector->asked->filters.size(), 2);
    EXPECT_TRUE(m_selector->asked->filters[0].extensions.contains(QStringLiteral("m4a")));
    EXPECT_TRUE(m_selector->asked->filters[1].extensions.isEmpty());

    // The crop page: drag the box's middle to the left, then OK.
    QTest::mouseClick(page->panel()->cropTool(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_navigator->top()->widget() != page; }));
    auto* crop = qobject_cast<video_edit::VideoCropPage*>(m_navigator->top()->widget());
    ASSERT_TRUE(crop);
    CropOverlay* overlay = crop->overlay();
    // The overlay has no useful size until it is laid out, and the drag below is measured in its
    // pixels.
    ASSERT_TRUE(waitUntil([&] { return overlay->width() > 50; }));
    // Nothing is cropped yet, so there is nothing to remove.
    EXPECT_EQ(crop->findChild<QPushButton*>(QStringLiteral("cropRemove"))->isEnabled(), false);
    const QPoint middle = overlay->rect().center();
    QTest::mousePress(overlay, Qt::LeftButton, {}, middle);
    QTest::mouseMove(overlay, middle - QPoint(overlay->width() / 4, 0));
    QTest::mouseMove(overlay, middle - QPoint(overlay->width(), 0));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, middle - QPoint(overlay->width(), 0));
    // The drag goes a full overlay width to the left, far past the edge. The box stops at 0 and
    // keeps its width of 0.8: a drag from the middle moves it and does not resize it.
    EXPECT_NEAR(overlay->box().left(), 0, 1e-9);
    EXPECT_NEAR(overlay->box().width(), 0.8, 1e-9);
    QTest::mouseClick(crop->findChild<NorvoBarConfirm*>(QStringLiteral("cropOk"))->button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->edit().shape.crop.has_value(); }));
    dragRange(page->panel()->rangeSlider(), double(page->lengthMs()), 1500, page->lengthMs());
    QTest::mouseClick(page->panel()->muteSwitch(), Qt::LeftButton);
    // Keeping the video's sound is no longer a choice once the sound is removed.
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("keepSound"))->isVisible(), false);
    // Copied before the page closes, as the page is not to be used afterwards.
    const VideoEdit chosen = page->edit();
    EXPECT_TRUE(chosen.mute);

    // Escape is the back button of the keyboard.
    QTest::keyClick(page, Qt::Key_Escape);
    // Leaving by back gives no file, unlike Done without changes, which gives the source.
    EXPECT_EQ(outcome(), std::nullopt);
    // The last choice reached the disk: the draft outlives the page.
    ASSERT_TRUE(draftHolds(QStringLiteral("mute"), true));

    VideoEditPage* again = open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->edit(), chosen);
    EXPECT_EQ(again->panel()->mirrorTool()->label(), QStringLiteral("Mirror: Vertical"));
    EXPECT_EQ(again->panel()->cropTool()->label(), QStringLiteral("Crop: change"));
    EXPECT_EQ(again->findChild<QLabel*>(QStringLiteral("songName"))->text(), QStringLiteral("tune.m4a"));
}

// The file has a video's name but no video in it. The page then shows the reason and builds no
// editing controls, so there is no panel to reach and Done stays disabled.
TEST_F(VideoEditPageTest, AVideoThatCannotBeOpenedShowsOnlyWhy)
{
    const QString broken = dir() + QStringLiteral("/broken.mp4");
    ASSERT_TRUE(QFile::copy(EditorMedia::get().text, broken));
    VideoEditPage* page = open(broken, false);
    ASSERT_TRUE(page);
    auto* failure = page->findChild<QLabel*>(QStringLiteral("editFailure"));
    EXPECT_TRUE(failure->isVisible());
    // Only the beginning is compared, since the reason after it comes from whatever failed to open
    // the file.
    EXPECT_TRUE(failure->text().startsWith(QStringLiteral("Could not open the video: ")));
    EXPECT_FALSE(page->doneButton()->button()->isEnabled());
    EXPECT_FALSE(page->panel());
    EXPECT_FALSE(page->findChild<RangeSlider*>());
}

// Both faults come to light during Done and not on opening. The page must return to a state where
// every choice is intact and can be changed or tried again.
TEST_F(VideoEditPageTest, ASongThatIsNotAudioOrIsGoneFailsDoneAndKeepsEveryChoice)
{
    const QString notes = dir() + QStringLiteral("/notes.mp3");
    const QString song = dir() + QStringLiteral("/tune.m4a");
    ASSERT_TRUE(QFile::copy(EditorMedia::get().text, notes));
    ASSERT_TRUE(QFile::copy(EditorMedia::get().song, song));
    struct Case
    {
        const char* name;
        QString song;
        // The song has to exist while the page opens, so that the draft's choice is taken up, and
        // is deleted after that.
        bool removeBeforeDone;
    };
    for (const Case& c : {Case{"not audio", notes, false}, Case{"gone", song, true}}) {
        SCOPED_TRACE(c.name);
        m_runner->runs.clear();
        saveDraft(QJsonObject{{QStringLiteral("song"), c.song},
                              {QStringLiteral("songName"), QStringLiteral("Tune")},
                              {QStringLiteral("turns"), 3}});
        VideoEditPage* page = open();
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->edit().song);
        const VideoEdit chosen = page->edit();
        if (c.removeBeforeDone)
            ASSERT_TRUE(QFile::remove(c.song));
        // The spy has to listen before Done is tapped, or a quick failure could be missed.
        QSignalSpy failed(page, &VideoEditPage::saveFailed);
        tapDone(page);
        ASSERT_TRUE(failed.wait(60000));
        auto* error = page->findChild<QLabel*>(QStringLiteral("editError"));
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), QStringLiteral("Could not make the video."));
        EXPECT_FALSE(page->isSaving());
        EXPECT_EQ(page->edit(), chosen);
        EXPECT_TRUE(page->doneButton()->button()->isEnabled());
        EXPECT_TRUE(page->panel()->songTool()->isEnabled());
        // The page has not answered its caller: a failure leaves it open.
        EXPECT_FALSE(m_outcome->done);
        // The draft stays as it was.
        EXPECT_TRUE(draftHolds(QStringLiteral("turns"), 3));
        // Leaves the page and collects its outcome, so the next round opens its own page from its
        // own draft.
        ASSERT_TRUE(runSync(m_navigator->maybePop(), 10s));
        outcome();
    }
}

// With mute as the only change the failure is told as one of trimming, where a turn and a song
// above gave the message for making the video.
TEST_F(VideoEditPageTest, ASourceDeletedWhileOpenFailsDoneWithAMessage)
{
    saveDraft(QJsonObject{{QStringLiteral("mute"), true}});
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(QFile::remove(source()));
    QSignalSpy failed(page, &VideoEditPage::saveFailed);
    tapDone(page);
    ASSERT_TRUE(failed.wait(30000));
    EXPECT_EQ(page->errorText(), QStringLiteral("Could not trim the video."));
    EXPECT_TRUE(page->isOpen());
}

// Back during a save asks first. "Keep going" must leave both the run and the page as they are;
// "Stop" ends the run and closes the page without a result, yet the draft survives.
TEST_F(VideoEditPageTest, BackDuringDoneAsksAndStoppingKeepsTheDraft)
{
    saveDraft(QJsonObject{{QStringLiteral("mirror"), QStringLiteral("selfie")}});
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    // The filter run reads its input over and over, so it is still going
    // whenever the question is answered: only the stop ends it.
    m_runner->rewrite = [](QStringList arguments) {
        // Each option is inserted at the same place, so the last one inserted comes first: the
        // input reads "-re -stream_loop -1 -i". They have to stand before "-i" to apply to the
        // input; there they loop it without end at its natural speed.
        const qsizetype input = arguments.indexOf(QStringLiteral("-i"));
        arguments.insert(input, QStringLiteral("-1"));
        arguments.insert(input, QStringLiteral("-stream_loop"));
        arguments.insert(input, QStringLiteral("-re"));
        return arguments;
    };
    // Icons are pictures: they dim only when drawn again in a fainter ink.
    const auto strongestInk = [page] {
        // Gives the highest alpha found in each of two icons: the sound icon's label and the
        // button that removes the song. An icon that is not found leaves an empty image and a
        // strength of 0, which fails the first check instead of passing as dimmed.
        QImage pictures[2];
        for (QLabel* label : page->panel()->findChildren<QLabel*>()) {
            if (label->property("editIcon").toString() == QStringLiteral("volume_off"))
                pictures[0] = label->pixmap().toImage();
        }
        // The pixmap is asked for in the normal mode, so Qt's own look for disabled buttons does
        // not count as dimming.
        pictures[1] = page->panel()->removeSongButton()->icon().pixmap(20).toImage();
        int strongest[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            for (int y = 0; y < pictures[i].height(); ++y) {
                for (int x = 0; x < pictures[i].width(); ++x)
                    strongest[i] = std::max(strongest[i], qAlpha(pictures[i].pixel(x, y)));
            }
        }
        return std::pair{strongest[0], strongest[1]};
    };
    EXPECT_GT(strongestInk().first, 200);
    EXPECT_GT(strongestInk().second, 200);
    tapDone(page);
    ASSERT_TRUE(page->isSaving());
    EXPECT_TRUE(page->doneButton()->isBusy());
    EXPECT_TRUE(page->progressBar()->isVisible());
    EXPECT_FALSE(page->panel()->mirrorTool()->isEnabled());
    EXPECT_LT(strongestInk().first, 110);
    EXPECT_LT(strongestInk().second, 110);
    // The pop cannot finish before the question is answered, so it is started here, the dialog is
    // clicked, and only then is its result waited for.
    auto leaving = m_navigator->maybePop();
    Route* dialog = waitForTop(Route::Kind::dialog);
    ASSERT_TRUE(dialog);
    // "Keep going" leaves the run alone.
    QTest::mouseClick(buttonLabelled(dialog->widget(), QStringLiteral("Keep going")), Qt::LeftButton);
    // False means that the page was not left.
    EXPECT_FALSE(runSync(std::move(leaving), 10s));
    EXPECT_TRUE(page->isSaving());
    EXPECT_FALSE(m_outcome->done);

    // A refused pop is over, so leaving takes a new one, with a new dialog.
    auto stopping = m_navigator->maybePop();
    dialog = waitForTop(Route::Kind::dialog);
    ASSERT_TRUE(dialog);
    QTest::mouseClick(buttonLabelled(dialog->widget(), QStringLiteral("Stop")), Qt::LeftButton);
    EXPECT_TRUE(runSync(std::move(stopping), 10s));
    EXPECT_EQ(outcome(), std::nullopt);
    EXPECT_TRUE(draftHolds(QStringLiteral("mirror"), QStringLiteral("selfie")));
}

// Home and End go to the ends of the chosen range, not of the file, while the arrow keys move by a
// second and may leave the range.
TEST_F(VideoEditPageTest, KeysPlayStepAndJumpToTheRangeEnds)
{
    saveDraft(QJsonObject{{QStringLiteral("start"), 500}, {QStringLiteral("end"), 1500}});
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    // The frame time comes from FFmpeg's look at the file, after the page opened.
    QSignalSpy probed(page, &VideoEditPage::probed);
    ASSERT_TRUE(probed.wait(10000));
    VideoPlayer* player = page->player();
    page->setFocus();
    QTest::keyClick(page, Qt::Key_End);
    EXPECT_TRUE(waitUntil([&] { return player->positionMs() == 1500; }));
    QTest::keyClick(page, Qt::Key_Home);
    EXPECT_TRUE(waitUntil([&] { return player->positionMs() == 500; }));
    // One second on from 500 is 1500.
    QTest::keyClick(page, Qt::Key_Right);
    EXPECT_TRUE(waitUntil([&] { return player->positionMs() == 1500; }));
    // Shift steps one frame: a tenth of a second at 10 frames a second.
    QTest::keyClick(page, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] { return player->positionMs() == 1400; }));
    // One second back from 1400 is 400, which lies before the range start and sets up the check of
    // Space below.
    QTest::keyClick(page, Qt::Key_Left);
    EXPECT_TRUE(waitUntil([&] { return player->positionMs() == 400; }));
    // Space plays from the range start (the position lies before it), and
    // the range end pauses and goes back to the start.
    QTest::keyClick(page, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return player->isPlaying(); }));
    // The range is one second long, so ten leave ample time for a slow machine.
    EXPECT_TRUE(waitUntil([&] { return !player->isPlaying(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return player->positionMs() == 500; }));
}

// The video is silent when it is muted, or when a song plays and its own sound is not kept. Mute
// wins over keepSound, as the last case shows.
TEST_F(VideoEditPageTest, PlayingMutesTheVideoForMuteOrASongWithoutItsSound)
{
    const QString song = dir() + QStringLiteral("/tune.m4a");
    ASSERT_TRUE(QFile::copy(EditorMedia::get().song, song));
    struct Case
    {
        const char* name;
        bool mute;
        bool withSong;
        bool keepSound;
        // What the video's player must be set to; the song's own loudness is not looked at.
        double volume;
    };
    const Case cases[] = {
        {"plain", false, false, true, 1},
        {"muted", true, false, true, 0},
        {"song under the sound", false, true, true, 1},
        {"song alone", false, true, false, 0},
        // Keeping the sound means nothing once it is removed: the song plays alone.
        {"song, keep sound, muted", true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject record{{QStringLiteral("mute"), c.mute}, {QStringLiteral("keepSound"), c.keepSound}};
        // Without a song the key is left out altogether, as a draft without a song would have it.
        if (c.withSong)
            record.insert(QStringLiteral("song"), song);
        saveDraft(record);
        VideoEditPage* page = open();
        ASSERT_TRUE(page);
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Space);
        EXPECT_TRUE(waitUntil([&] { return page->player()->isPlaying(); }));
        EXPECT_EQ(page->player()->volume(), c.volume);
        // Stops playing before the page is left, so each round starts from a quiet state.
        QTest::keyClick(page, Qt::Key_Space);
        EXPECT_TRUE(waitUntil([&] { return !page->player()->isPlaying(); }));
        ASSERT_TRUE(runSync(m_navigator->maybePop(), 10s));
        outcome();
    }
}

// Follows one text through its life: added, dragged, reworded, removed. The edit and the draft are
// checked after adding and removing, and taps on and beside the text are told apart by what they
// do.
TEST_F(VideoEditPageTest, TextsAreAddedMovedChangedAndRemovedThroughTheSheet)
{
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    // Fills in the open sheet and closes it with the named button. A null text leaves the field as
    // it stands, which suits Remove; an empty but not null one would clear it.
    const auto answerSheet = [&](const QString& text, const QString& button) {
        Route* sheet = waitForTop(Route::Kind::sheet);
        ASSERT_TRUE(sheet && sheet->widget());
        auto* field = sheet->widget()->findChild<QTextEdit*>(QStringLiteral("textEntryField"));
        ASSERT_TRUE(field);
        if (!text.isNull())
            field->setPlainText(text);
        QTest::mouseClick(buttonLabelled(sheet->widget(), button), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return m_navigator->top()->widget() == page; }));
        handlePosted();
    };
    QTest::mouseClick(page->panel()->addTextTool(), Qt::LeftButton);
    answerSheet(QStringLiteral("Hello there"), QStringLiteral("OK"));
    ASSERT_EQ(page->edit().texts.size(), 1);
    EXPECT_EQ(page->edit().texts[0].choice.text, QStringLiteral("Hello there"));
    // A new text starts in the middle of the width and above the middle of the height, as
    // fractions of the picture.
    EXPECT_EQ(page->edit().texts[0].at, QPointF(0.5, 0.3));
    // Looks the hint up by its words, so a change to the wording has to be made here as well. No
    // such label counts as not shown.
    const auto hintShown = [&] {
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Drag the words to move them; tap them to change or remove them."))
                return label->isVisible();
        }
        return false;
    };
    EXPECT_TRUE(hintShown());
    // The choices not made in the sheet are written out too. The colour goes in as a 64-bit
    // number, because 0xFFFFFFFF is too large for a signed 32-bit one.
    EXPECT_TRUE(draftHolds(QStringLiteral("captions"),
                           QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("Hello there")},
                                                  {QStringLiteral("color"), qint64(0xFFFFFFFF)},
                                                  {QStringLiteral("boxed"), false},
                                                  {QStringLiteral("size"), 1},
                                                  {QStringLiteral("x"), 0.5},
                                                  {QStringLiteral("y"), 0.3}}}));

    // A drag of a quarter of the picture's width to the right.
    QWidget* layer = page->findChild<QWidget*>(QStringLiteral("editTexts"));
    ASSERT_TRUE(layer);
    // The same point as the text's fractions, 0.5 and 0.3, in the layer's pixels.
    const QPoint at(layer->width() / 2, int(layer->height() * 0.3));
    QTest::mousePress(layer, Qt::LeftButton, {}, at);
    QTest::mouseMove(layer, at + QPoint(layer->width() / 8, 0));
    QTest::mouseMove(layer, at + QPoint(layer->width() / 4, 0));
    QTest::mouseRelease(layer, Qt::LeftButton, {}, at + QPoint(layer->width() / 4, 0));
    // From 0.5, a quarter of the width to the right gives 0.75; the tolerance covers whole pixels.
    EXPECT_NEAR(page->edit().texts[0].at.x(), 0.75, 0.01);
    // The release of a drag must not count as a tap, which would play the video.
    EXPECT_FALSE(page->player()->isPlaying());
    // Taken from the edit and not from the mouse, so the taps below hit the text where it really
    // is.
    const QPoint moved(int(layer->width() * page->edit().texts[0].at.x()), at.y());

    // A tap on the text changes it; the sheet's Remove takes it away.
    QTest::mouseClick(layer, Qt::LeftButton, {}, moved);
    answerSheet(QStringLiteral("Bye"), QStringLiteral("OK"));
    ASSERT_EQ(page->edit().texts.size(), 1);
    EXPECT_EQ(page->edit().texts[0].choice.text, QStringLiteral("Bye"));
    // The new words kept the old place, so the same point still hits them.
    QTest::mouseClick(layer, Qt::LeftButton, {}, moved);
    answerSheet(QString(), QStringLiteral("Remove"));
    EXPECT_TRUE(page->edit().texts.isEmpty());
    // The last removal leaves an empty list in the draft.
    EXPECT_TRUE(draftHolds(QStringLiteral("captions"), QJsonArray{}));
    EXPECT_FALSE(hintShown());

    // A tap beside any text plays the video.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(waitUntil([&] { return page->player()->isPlaying(); }));
}

} // namespace
} // namespace norvo::test
