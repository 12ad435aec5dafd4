/*
 * Checks trimming, rendering and filtering at two levels. The VideoArguments tests compare
 * complete FFmpeg command lines without running anything, so a moved or missing option shows at
 * once. The VideoOperationsTest tests run the same operations on the shared clips, then probe the
 * output and look at the recorded runs, the log and the camera folder. Failures are read through
 * `raised`, which accepts only a CameraMediaException, and sources are compared byte by byte where
 * they must stay as they were.
 */
#include <algorithm>
#include <chrono>

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include "norvo_ffmpeg/services/ffmpeg_media_io.h"
#include "norvo_ffmpeg/services/private/ffmpeg_work.h"
#include "norvo_ffmpeg/services/video_fixtures.h"
#include "norvo_media/services/tga.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

// Splits at spaces, so an expected argument cannot contain one itself. Empty parts are skipped,
// but the literals joined in the tables still need a space at each seam, or two arguments would
// run together.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(VideoArguments, TrimCopiesTheRangeWithOrWithoutSound)
{
    // The end is passed before the start, though the command names the start first. Both times
    // stand before `-i`, which makes them positions in the source: 1.500 to 4.250 keeps 2.75
    // seconds. The question mark in `0:a?` lets a clip without sound pass; muting leaves that map
    // out altogether.
    EXPECT_EQ(detail::trimArguments(QStringLiteral("/v/a.mp4"), 4250ms, false, 1500ms, QStringLiteral("/o.mp4")),
              words("-y -ss 1.500 -to 4.250 -i /v/a.mp4 -map 0:v:0 -map 0:a? -c copy -map_metadata 0 "
                    "-movflags +faststart /o.mp4"));
    EXPECT_EQ(detail::trimArguments(QStringLiteral("/v/a.mp4"), 4250ms, true, 1500ms, QStringLiteral("/o.mp4")),
              words("-y -ss 1.500 -to 4.250 -i /v/a.mp4 -map 0:v:0 -c copy -map_metadata 0 "
                    "-movflags +faststart /o.mp4"));
}

TEST(VideoArguments, RenderListsFollowPictureSongAndMix)
{
    // Input numbers depend on what is present: the video is 0 and a picture takes 1, which moves
    // the song from `[1:a]` to `[2:a]`. The `-t 2.750` is 4.250 less 1.500 and is needed because
    // the looped picture has no end and a song may outlast the range. `scale2ref` fits the picture
    // to the video, and `duration=first` ends the mix with the video's own sound.
    const QStringList mpeg4 = words("-c:v mpeg4 -q:v 2");
    struct Case
    {
        const char* name;
        bool picture;
        bool song;
        bool mix;
        bool mute;
        double volume;
        const char* expected;
    } cases[] = {
        {"picture, sound kept", true, false, false, false, 1,
         "-y -ss 1.500 -to 4.250 -i /v.mp4 -loop 1 -i /o.tga -filter_complex "
         "[1:v][0:v]scale2ref[ov][base];[base][ov]overlay=0:0,format=yuv420p[v] -map [v] -map 0:a? "
         "-c:v mpeg4 -q:v 2 -c:a copy -t 2.750 -map_metadata 0 -movflags +faststart /out.mp4"},
        {"picture, muted", true, false, false, true, 1,
         "-y -ss 1.500 -to 4.250 -i /v.mp4 -loop 1 -i /o.tga -filter_complex "
         "[1:v][0:v]scale2ref[ov][base];[base][ov]overlay=0:0,format=yuv420p[v] -map [v] "
         "-c:v mpeg4 -q:v 2 -c:a copy -t 2.750 -map_metadata 0 -movflags +faststart /out.mp4"},
        {"song mixed", false, true, true, false, 0.5,
         "-y -ss 1.500 -to 4.250 -i /v.mp4 -i /s.m4a -filter_complex "
         "[1:a]volume=0.50[s];[0:a][s]amix=inputs=2:duration=first:dropout_transition=0[a] "
         "-map 0:v:0 -map [a] -c:v copy -c:a aac -b:a 192k -t 2.750 -map_metadata 0 "
         "-movflags +faststart /out.mp4"},
        {"song alone", false, true, false, true, 0.35,
         "-y -ss 1.500 -to 4.250 -i /v.mp4 -i /s.m4a -filter_complex [1:a]volume=0.35[a] "
         "-map 0:v:0 -map [a] -c:v copy -c:a aac -b:a 192k -t 2.750 -map_metadata 0 "
         "-movflags +faststart /out.mp4"},
        {"picture and mixed song", true, true, true, false, 1,
         "-y -ss 1.500 -to 4.250 -i /v.mp4 -loop 1 -i /o.tga -i /s.m4a -filter_complex "
         "[1:v][0:v]scale2ref[ov][base];[base][ov]overlay=0:0,format=yuv420p[v];"
         "[2:a]volume=1.00[s];[0:a][s]amix=inputs=2:duration=first:dropout_transition=0[a] "
         "-map [v] -map [a] -c:v mpeg4 -q:v 2 -c:a aac -b:a 192k -t 2.750 -map_metadata 0 "
         "-movflags +faststart /out.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new plan for each case keeps the overlay and song unset unless the case asks for them.
        detail::RenderTry plan;
        plan.path = QStringLiteral("/v.mp4");
        plan.start = 1500ms;
        plan.end = 4250ms;
        plan.mute = c.mute;
        if (c.picture)
            plan.overlay = QStringLiteral("/o.tga");
        if (c.song)
            plan.song = QStringLiteral("/s.m4a");
        plan.songVolume = c.volume;
        plan.mix = c.mix;
        // Frames that pass through the overlay have to be encoded again. Without a picture the
        // encoder stays empty and the expected command copies the video stream.
        plan.encoder = c.picture ? mpeg4 : QStringList();
        plan.out = QStringLiteral("/out.mp4");
        EXPECT_EQ(detail::renderArguments(plan), words(c.expected));
    }
}

TEST(VideoArguments, FilterEndsTheChainInFourTwoZeroPixels)
{
    // The pixel format is added after the caller's chain with a comma, so it applies to whatever
    // the last filter puts out. The expected encoder is the first entry of `reencodeOptions`, and
    // a change in that order would show here.
    EXPECT_EQ(detail::filterArguments(QStringLiteral("/v.mp4"), QStringLiteral("hflip,transpose=1"),
                                      detail::reencodeOptions().first(), QStringLiteral("/o.mp4")),
              words("-y -i /v.mp4 -vf hflip,transpose=1,format=yuv420p -map 0:v:0 -map 0:a? "
                    "-c:v mpeg4 -q:v 2 -c:a copy -map_metadata 0 -movflags +faststart /o.mp4"));
}

class VideoOperationsTest : public test::VideoTest
{
protected:
    // A half-transparent TGA picture of any size.
    static QByteArray overlay(int width, int height)
    {
        // Four bytes a pixel in the order red, green, blue, alpha. Starting from zeros leaves
        // green and blue at 0, so only two bytes need setting.
        QByteArray rgba(width * height * 4, '\0');
        for (int i = 0; i < width * height; ++i) {
            // Pixel i begins at byte i * 4: pixel 2 has its red at byte 8 and its alpha at byte
            // 11. An alpha of 128 out of 255 is about half.
            rgba[i * 4] = char(255);
            rgba[i * 4 + 3] = char(128);
        }
        return tgaFromRgba(rgba, width, height);
    }
};

TEST_F(VideoOperationsTest, TrimCutsTheRangeAndLeavesTheSourceAlone)
{
    const test::Clips& clips = test::Clips::get();
    const QByteArray before = test::bytesOf(clips.withSound);
    // The range runs from 500 to 1500 ms, so about 1000 ms should remain. Copied streams can be
    // cut only between whole packets, and a frame here lasts 100 ms, hence the tolerance of 150
    // below.
    const QString out = test::runSync(trimVideo(clips.withSound, 1500ms, false, 500ms), 30s);
    EXPECT_TRUE(out.startsWith(camera() + QLatin1Char('/')));
    const MediaInfo info = test::probed(out);
    EXPECT_TRUE(test::hasStream(info, QStringLiteral("audio")));
    ASSERT_TRUE(info.durationMs().has_value());
    EXPECT_NEAR(double(*info.durationMs()), 1000.0, 150.0);
    EXPECT_EQ(test::bytesOf(clips.withSound), before);

    const QString muted = test::runSync(trimVideo(clips.withSound, 1500ms, true, 500ms), 30s);
    EXPECT_FALSE(test::hasStream(test::probed(muted), QStringLiteral("audio")));
}

TEST_F(VideoOperationsTest, TrimFailureRaisesItsSentenceAndLogsTheRun)
{
    // One capture spans both files, so the count of 2 at the end means one line for each failed
    // trim.
    test::LogCapture log;
    for (const QString& path : {test::Clips::get().notVideo, test::Clips::get().empty}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = test::bytesOf(path);
        // The sentence ends in a full stop with no reason after it; FFmpeg's output for a trim is
        // found only in the log.
        const QString message = test::raised(trimVideo(path, 1s, false, 0us), 30s);
        EXPECT_EQ(message, QStringLiteral("Could not trim the video."));
        EXPECT_EQ(test::bytesOf(path), before);
    }
    EXPECT_EQ(log.startingWith(QStringLiteral("trim video: ")).size(), 2);
}

TEST_F(VideoOperationsTest, RenderWithNothingToAddIsATrimWithoutSound)
{
    const QString out = test::runSync(
        renderVideo(test::Clips::get().withSound, 1500ms, true, true, std::nullopt, std::nullopt, 1, 0us), 30s);
    // Exactly one run, with the very arguments of a muted trim, proves that no render was tried
    // first. The returned path goes into the expected list because its name is made afresh for
    // each call.
    ASSERT_EQ(runner->runs.size(), 1);
    EXPECT_EQ(runner->runs.first().arguments,
              detail::trimArguments(test::Clips::get().withSound, 1500ms, true, 0us, out));
    EXPECT_FALSE(test::hasStream(test::probed(out), QStringLiteral("audio")));
}

TEST_F(VideoOperationsTest, RenderLaysThePictureOverAndDropsItsOverlayFile)
{
    // The picture is 40 x 20 on purpose: the output must keep the video's 160 x 90, so it is the
    // picture that is scaled and not the video.
    const QString out = test::runSync(renderVideo(test::Clips::get().withSound, 1500ms, false, false,
                                                  overlay(40, 20), std::nullopt, 1, 500ms),
                                      60s);
    const MediaInfo info = test::probed(out);
    ASSERT_NE(info.firstVideo(), nullptr);
    EXPECT_EQ(info.firstVideo()->properties.value(QStringLiteral("codec_name")).toString(),
              QStringLiteral("mpeg4"));
    EXPECT_EQ(QSize(info.firstVideo()->width, info.firstVideo()->height), QSize(160, 90));
    EXPECT_TRUE(test::hasStream(info, QStringLiteral("audio")));
    // The fixture's folder is new for each test, so a TGA found here could only be the overlay
    // this render wrote.
    EXPECT_TRUE(cameraFiles(QStringLiteral("*.tga")).isEmpty());
}

TEST_F(VideoOperationsTest, ASongMixedUnderAVideoWithoutSoundFallsBackToTheSongAlone)
{
    const test::Clips& clips = test::Clips::get();
    test::LogCapture log;
    // The silent clip has no `[0:a]` for `amix` to read, so the first run fails and leaves the
    // single log line. The second run drops the mix and uses the song alone. The song here is
    // simply the sound of another clip.
    const QString out = test::runSync(renderVideo(clips.silent, 2s, true, false, std::nullopt,
                                                  clips.withSound, 0.5, 0us),
                                      60s);
    EXPECT_EQ(log.startingWith(QStringLiteral("render video: ")).size(), 1);
    ASSERT_EQ(runner->runs.size(), 2);
    // The filter graph is one argument, so the list is joined to find `amix` inside it; the next
    // check needs the whole graph to match.
    EXPECT_TRUE(runner->runs[0].arguments.join(QLatin1Char(' ')).contains(QStringLiteral("amix")));
    EXPECT_TRUE(runner->runs[1].arguments.contains(QStringLiteral("[1:a]volume=0.50[a]")));
    const MediaInfo info = test::probed(out);
    EXPECT_TRUE(test::hasStream(info, QStringLiteral("audio")));
    EXPECT_EQ(info.firstVideo()->properties.value(QStringLiteral("codec_name")).toString(),
              QStringLiteral("mpeg4"));
}

TEST_F(VideoOperationsTest, ASongOnAMutedVideoIsNeverMixed)
{
    const test::Clips& clips = test::Clips::get();
    // With the video muted there is nothing to mix, so the song goes in alone on the first try.
    // Sound in the output would not prove this by itself, which is why the arguments are checked
    // for `amix`.
    const QString out = test::runSync(renderVideo(clips.withSound, 2s, true, true, std::nullopt,
                                                  clips.withSound, 1, 0us),
                                      60s);
    ASSERT_EQ(runner->runs.size(), 1);
    EXPECT_FALSE(runner->runs[0].arguments.join(QLatin1Char(' ')).contains(QStringLiteral("amix")));
    EXPECT_TRUE(test::hasStream(test::probed(out), QStringLiteral("audio")));
}

TEST_F(VideoOperationsTest, AFailedRenderRaisesItsSentenceAndDropsTheOverlay)
{
    const test::Clips& clips = test::Clips::get();
    const QByteArray before = test::bytesOf(clips.notVideo);
    test::LogCapture log;
    // The song and picture are usable, so the text file given as the video is what makes both
    // tries fail. The overlay has to stay until the last try is over and must then go, even though
    // an exception leaves the operation.
    EXPECT_EQ(test::raised(renderVideo(clips.notVideo, 1s, true, false, overlay(8, 8), clips.withSound, 1, 0us), 60s),
              QStringLiteral("Could not make the video."));
    // Two tries: mixed, then the song alone.
    EXPECT_EQ(log.startingWith(QStringLiteral("render video: ")).size(), 2);
    EXPECT_TRUE(cameraFiles(QStringLiteral("*.tga")).isEmpty());
    EXPECT_EQ(test::bytesOf(clips.notVideo), before);
}

TEST_F(VideoOperationsTest, FilterReencodesThroughTheChainAndCopiesTheSound)
{
    const QString out =
        test::runSync(filterVideo(test::Clips::get().withSound, QStringLiteral("hflip,transpose=1")), 60s);
    const MediaInfo info = test::probed(out);
    ASSERT_NE(info.firstVideo(), nullptr);
    // `hflip` keeps the size and `transpose=1` turns the frame a quarter, so 160 x 90 becomes 90 x
    // 160. A chain cut short after its first filter would fail here.
    EXPECT_EQ(QSize(info.firstVideo()->width, info.firstVideo()->height), QSize(90, 160));
    EXPECT_TRUE(test::hasStream(info, QStringLiteral("audio")));
}

TEST_F(VideoOperationsTest, AFilterGivenTheLengthReportsHowMuchIsDone)
{
    // The callback holds a reference to this list, so the list must outlive the run; runSync
    // returns only after the operation has ended.
    QList<double> done;
    auto control = std::make_shared<VideoControl>(
        [&done](const VideoProgress& progress) { done << progress.done; });
    const QString source = test::Clips::get().withSound;
    // The length is what progress is measured against: with 2000 ms, a position of 1000 would be
    // half done. The probed value is used, and 2000 stands in only if the probe gives none.
    const std::chrono::milliseconds length(test::probed(source).durationMs().value_or(2000));
    test::runSync(filterVideo(source, QStringLiteral("hflip"), control, length), 60s);
    ASSERT_FALSE(done.isEmpty());
    // Equal neighbours are allowed, so a repeated report is fine, but a step backwards is not.
    EXPECT_TRUE(std::is_sorted(done.cbegin(), done.cend()));
    EXPECT_GT(done.last(), 0.9);
    EXPECT_LE(done.last(), 1.0);
}

TEST_F(VideoOperationsTest, AFailedFilterNamesFfmpegsReason)
{
    test::LogCapture log;
    const QString message =
        test::raised(filterVideo(test::Clips::get().withSound, QStringLiteral("no_such_filter_x")), 60s);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not filter the video: "))) << message.toStdString();
    // Guards against an empty reason after the colon, which the check of the opening words alone
    // would let through.
    EXPECT_GT(message.size(), QStringLiteral("Could not filter the video: ").size());
    // The whole log, with FFmpeg's complaint about the filter, goes to the debug log.
    ASSERT_EQ(log.startingWith(QStringLiteral("filter video: ")).size(), 1);
    // FFmpeg's output spans several lines but arrives as one log entry, so the filter's name can
    // be looked for in the first entry.
    EXPECT_TRUE(log.startingWith(QStringLiteral("filter video: ")).first().contains(QStringLiteral("no_such_filter_x")));
}

} // namespace
} // namespace norvo
